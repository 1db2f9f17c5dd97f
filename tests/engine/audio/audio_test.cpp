/*
 * Tests sound from a clip's bytes to the mixed output: decibel gains down a tree of mixer groups,
 * clips built from raw samples or Ogg Vorbis bytes, the play clock of a source, and the blocks the
 * device mixes or records. The input is synthetic, made by Tone and Sine, so no asset files are
 * needed. Time moves in two ways: Frames runs whole engine frames of 0.1 s, while Mix and Advance
 * pull sound from the device without stepping a frame. The fixture puts back the log settings and
 * the audio driver variable, which outlive a single test.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/app/frame.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/ogg_vorbis_encoder.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "tests/support/engine_state.h"

namespace engine {
namespace {

// The phase grows by 0.05 radians per sample whatever the frequency, so the pitch depends on the
// rate. It suits tests where only the length matters: half a second at the default rate is 0.5 *
// 22050 = 11025 mono samples.
std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds, int frequency = 22050)
{
    std::vector<float> samples(size_t(seconds * float(frequency)));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(float(i) * 0.05f);
    return AudioClip::FromSamples(name, samples, 1, frequency);
}

// Returns mono samples with a known pitch and peak, so that a test can work out the level and
// period to expect. A 441 Hz tone at 44100 Hz repeats every 100 samples.
std::vector<float> Sine(float seconds, int frequency, float hz, float amplitude)
{
    std::vector<float> samples(size_t(seconds * float(frequency)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * std::sin(6.2831853f * hz * float(i) / float(frequency));
    return samples;
}

// Root mean square of the left channel of stereo frames [from, to).
float Rms(const std::vector<float>& stereo, size_t from, size_t to)
{
    // Summed in double: thousands of small squares added up in float would lose precision.
    double sum = 0;
    // Frame i keeps its left sample at index 2 * i, so the vector must hold at least 2 * to
    // floats.
    for (size_t i = from; i < to; ++i) sum += double(stereo[2 * i]) * stereo[2 * i];
    // An empty range gives 0 instead of dividing by zero.
    return to > from ? float(std::sqrt(sum / double(to - from))) : 0.0f;
}

// Captures the log so that tests can count messages, and keeps the time step fixed so that clock
// values can be worked out by hand.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetEchoToStderr(false);
        Log::SetCapture(true);
        Log::ClearCaptured();
        engine::testing::ResetEngineState();
        Time::fixedStep = 0.1f;
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        // Copied into a string, since a later setenv may invalidate what getenv returned. A
        // variable that was not set is kept as nullopt, distinct from one set to an empty value.
        savedDriver = driver ? std::optional<std::string>(driver) : std::nullopt;
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        AudioDevice::Close();
        // The environment belongs to the process, so the driver name that
        // FailedOutputIsSilentNotFatal sets would otherwise reach the tests that run after it.
        if (savedDriver) setenv("SDL_AUDIODRIVER", savedDriver->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
        Log::SetCapture(false);
        Log::SetEchoToStderr(true);
    }
    // The step equals the fixedStep from SetUp, so Frames(4) moves a playing source's clock by 0.4
    // s.
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            StepFrame(0.1f);
            FinishFrame();
        }
    }
    // The source belongs to the new node, so the returned pointer is good only while that node
    // exists.
    AudioSource* MakeSource()
    {
        return Node::Create("Speaker")->AddComponent<AudioSource>();
    }

    std::optional<std::string> savedDriver;
};

TEST_F(AudioTest, DecibelParametersScaleGroupsDownTheTree)
{
    EXPECT_FLOAT_EQ(AudioMixer::DecibelsToGain(0), 1.0f);
    // The gain is 10^(dB / 20): -20 dB gives 10^-1 = 0.1, and -8 dB gives 10^-0.4 = 0.398.
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-20), 0.1f, 1e-6);
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-8), 0.398107f, 1e-5);
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-80), 1e-4f, 1e-8);
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-200), 1e-4f, 1e-8); // limited to -80 dB
    EXPECT_NEAR(AudioMixer::DecibelsToGain(40), 10.0f, 1e-4);   // and to +20 dB

    AudioMixer mixer;
    auto master = mixer.AddGroup("Master", "MasterVolume");
    auto music = mixer.AddGroup("Music", "MusicMasterVolume", master);
    auto musicA = mixer.AddGroup("MusicA", "MusicAVolume", music);
    // Has no parameter name, so its own level stays at 0 dB and only its parent's gain applies.
    auto plain = mixer.AddGroup("Plain", "", master);
    EXPECT_EQ(mixer.FindGroup("MusicA"), musicA);
    EXPECT_EQ(mixer.FindGroup("Nope"), nullptr);

    // Starts at 1 so that the 0 read below must have been written by GetFloat.
    float db = 1;
    ASSERT_TRUE(mixer.GetFloat("MusicAVolume", db));
    EXPECT_EQ(db, 0.0f);
    EXPECT_TRUE(mixer.SetFloat("MusicMasterVolume", -8));
    EXPECT_TRUE(mixer.SetFloat("MusicAVolume", -20));
    EXPECT_FALSE(mixer.SetFloat("NoSuchParameter", -3));
    EXPECT_FALSE(mixer.GetFloat("NoSuchParameter", db));
    // The call succeeds, but the stored value is limited: -500 reads back as -80, not only the
    // gain made from it.
    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -500));
    ASSERT_TRUE(mixer.GetFloat("MasterVolume", db));
    EXPECT_EQ(db, -80.0f);
    mixer.SetFloat("MasterVolume", -6);

    // Gains multiply from the group up to the root, which is the same as adding decibels: -6 - 8 -
    // 20 = -34 dB, about 0.02.
    EXPECT_NEAR(musicA->Gain(), AudioMixer::DecibelsToGain(-6 - 8 - 20), 1e-6);
    EXPECT_NEAR(plain->Gain(), AudioMixer::DecibelsToGain(-6), 1e-6);

    AudioSource source;
    source.volume = 0.5f;
    source.outputAudioMixerGroup = musicA;
    EXPECT_NEAR(source.EffectiveVolume(), 0.5f * musicA->Gain(), 1e-7);
    source.outputAudioMixerGroup = nullptr;
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.5f);
}

TEST_F(AudioTest, ClipsKnowTheirFormatAndRejectOtherBytes)
{
    auto tone = Tone("Ping", 0.5f, 22050);
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->name, "Ping");
    EXPECT_EQ(tone->frequency(), 22050);
    EXPECT_EQ(tone->channels(), 1);
    EXPECT_NEAR(tone->length(), 0.5f, 1e-4);

    std::vector<float> stereo;
    // The right channel is the left one inverted, giving 132300 true stereo frames.
    for (float s : Sine(3.0f, 44100, 220, 0.3f)) stereo.insert(stereo.end(), {s, -s});
    const std::vector<uint8_t> oggBytes = EncodeOggVorbis(stereo, 2, 44100, 0.2f);
    auto ogg = AudioClip::FromBytes("Theme", oggBytes);
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(ogg->channels(), 2);
    EXPECT_EQ(ogg->frequency(), 44100);
    EXPECT_NEAR(ogg->length(), 3.0f, 1e-3);
    // As 16-bit samples the sound would take 2 bytes for each of the 264600 floats; the clip must
    // hold less than a quarter of that, 132300 bytes.
    EXPECT_LT(ogg->encodedSize(), stereo.size() * 2 / 4); // it stays compressed

    // Damaged bytes: refused at once, or a stream that ends early; never a crash.
    std::vector<uint8_t> truncated(oggBytes.begin(), oggBytes.begin() + long(oggBytes.size() / 2));
    std::vector<uint8_t> scrambled = oggBytes;
    // The first 200 bytes stay whole, so the damage lies past the start of the file and may show
    // only while decoding.
    for (size_t i = 200; i < scrambled.size(); i += 37) scrambled[i] ^= 0x5a;
    for (const auto& bad : {truncated, scrambled, std::vector<uint8_t>(oggBytes.begin(), oggBytes.begin() + 40)}) {
        auto clip = AudioClip::FromBytes("Damaged", bad);
        // Refusing the bytes is a valid outcome; only an accepted clip has to go on to open and
        // end.
        if (!clip) continue;
        auto stream = clip->OpenStream();
        ASSERT_NE(stream, nullptr);
        std::vector<float> buffer(4096);
        int64_t read = 0;
        // The buffer holds 2048 stereo frames. The loop ends when Read gives 0 or less, so a
        // stream that never ended would hang here.
        for (int n; (n = stream->Read(buffer.data(), 2048)) > 0;) read += n;
        EXPECT_LE(read, 3 * 44100 + 4096);
    }

    // Drops whatever the damaged clips logged, so the count below covers just the four refusals,
    // one message apiece.
    Log::ClearCaptured();
    EXPECT_EQ(AudioClip::FromBytes("Junk", std::vector<uint8_t>(100, 1)), nullptr);
    EXPECT_EQ(AudioClip::FromBytes("Empty", {}), nullptr);
    // Three samples cannot be split into whole stereo frames.
    EXPECT_EQ(AudioClip::FromSamples("Odd", {0.1f, 0.2f, 0.3f}, 2, 22050), nullptr);
    EXPECT_EQ(AudioClip::LoadFile("/nonexistent/clip.ogg"), nullptr);
    EXPECT_EQ(Log::Captured().size(), 4u);
}

TEST_F(AudioTest, AClipDecodedAtLoadPlaysTheSameSoundWithoutAVorbisDecoder)
{
    std::vector<float> stereo;
    for (float s : Sine(1.5f, 22050, 220, 0.3f)) stereo.insert(stereo.end(), {s, -s});
    const std::vector<uint8_t> ogg = EncodeOggVorbis(stereo, 2, 22050, 0.2f);
    auto streamed = AudioClip::FromBytes("Fx", ogg);
    auto decoded = AudioClip::FromBytesDecoded("Fx", ogg);
    ASSERT_NE(streamed, nullptr);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->channels(), 2);
    EXPECT_EQ(decoded->frequency(), 22050);
    EXPECT_EQ(decoded->samples(), streamed->samples());

    // The counter is shared by all streams, so only its change matters: none for the decoded clip,
    // one more for the compressed clip.
    const int decoders = AudioStream::VorbisDecodersSetUp();
    auto fromPcm = decoded->OpenStream();
    EXPECT_EQ(AudioStream::VorbisDecodersSetUp(), decoders);
    auto fromOgg = streamed->OpenStream();
    EXPECT_EQ(AudioStream::VorbisDecodersSetUp(), decoders + 1);
    ASSERT_NE(fromPcm, nullptr);
    ASSERT_NE(fromOgg, nullptr);
    std::vector<float> a(4096), b(4096);
    int64_t frames = 0;
    float worst = 0;
    for (int n; (n = fromOgg->Read(b.data(), 2048)) > 0; frames += n) {
        // Both streams move in step: the decoded one is asked for just as many frames as the Ogg
        // one gave, and must deliver them in full. A short read would shift the comparison of
        // samples.
        ASSERT_EQ(fromPcm->Read(a.data(), n), n);
        for (int i = 0; i < 2 * n; ++i) worst = std::max(worst, std::abs(a[size_t(i)] - b[size_t(i)]));
    }
    EXPECT_EQ(frames, decoded->samples());
    // Having matched the other stream's length, the decoded one must have nothing left.
    EXPECT_EQ(fromPcm->Read(a.data(), 2048), 0);
    EXPECT_LE(worst, 1.0f / 32767); // the same sound, to 16-bit rounding

    // A truncated file is as long as what decodes; a long sound stays compressed; junk is refused.
    auto cut = AudioClip::FromBytesDecoded("Cut", std::vector<uint8_t>(ogg.begin(), ogg.begin() + long(ogg.size() / 2)));
    // Half a file may be refused altogether; if it is accepted, its stated length must be what can
    // really be read.
    if (cut) {
        auto stream = cut->OpenStream();
        ASSERT_NE(stream, nullptr);
        int64_t read = 0;
        for (int n; (n = stream->Read(a.data(), 2048)) > 0;) read += n;
        EXPECT_EQ(read, cut->samples());
        EXPECT_LT(cut->samples(), streamed->samples());
    }
    // One second over the limit for decoding at load. Mono at 8 kHz keeps the encoding small.
    const std::vector<uint8_t> longOgg = EncodeOggVorbis(Sine(AudioClip::MaxDecodedSeconds + 1.0f, 8000, 220, 0.3f), 1, 8000, 0.0f);
    auto track = AudioClip::FromBytesDecoded("Track", longOgg);
    ASSERT_NE(track, nullptr);
    // The size equals the input's, which shows that the compressed bytes were kept.
    EXPECT_EQ(track->encodedSize(), longOgg.size());
    EXPECT_EQ(AudioClip::FromBytesDecoded("Junk", std::vector<uint8_t>(100, 1)), nullptr);
}

TEST_F(AudioTest, SourceClockPlaysPausesLoopsAndEnds)
{
    AudioSource* source = MakeSource();
    source->clip = Tone("Short", 1.0f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(4);
    EXPECT_NEAR(source->time(), 0.4f, 1e-4);

    source->Pause();
    Frames(3);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4f, 1e-4);
    source->UnPause();
    // From 0.4 s, five frames reach 0.9 s, still inside the 1 s clip; two more would reach 1.1 s,
    // so the source stops and its clock returns to 0.
    Frames(5);
    EXPECT_TRUE(source->isPlaying());
    Frames(2); // past the end
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);

    // A start time beyond the clip's length starts at its end; a looping clip wraps.
    source->loop = true;
    source->SetTime(5.0f);
    EXPECT_FLOAT_EQ(source->time(), 1.0f);
    source->SetTime(0.75f);
    source->Play(); // keeps the time just set
    EXPECT_FLOAT_EQ(source->time(), 0.75f);
    Frames(4);
    EXPECT_TRUE(source->isPlaying());
    // 0.75 + 0.4 = 1.15 s, which wraps to 0.15 s in a clip of 1 s.
    EXPECT_NEAR(source->time(), 0.15f, 1e-4);

    // Play again restarts; Stop rewinds; a new clip starts from 0.
    source->Play();
    // Play on a source that is already playing goes back to 0, unlike the call above on a stopped
    // source, which kept the time set.
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    Frames(2);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    source->clip = Tone("Other", 2.0f);
    EXPECT_FLOAT_EQ(source->time(), 0.0f);

    // Disabling the component stops it.
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
}

// A still window sleeps through frames without updates: the sources' clocks must count them, or
// whatever follows the music (the title's lit boards) waits on a clock that hardly moves.
TEST_F(AudioTest, SleptFramesMoveThePlayingSourcesClocksOnly)
{
    AudioSource* playing = MakeSource();
    playing->clip = Tone("Long", 10.0f);
    playing->Play();
    AudioSource* looping = MakeSource();
    looping->clip = Tone("Loop", 1.0f);
    looping->loop = true;
    looping->Play();
    AudioSource* paused = MakeSource();
    paused->clip = Tone("Held", 10.0f);
    paused->Play();
    AudioSource* ending = MakeSource();
    ending->clip = Tone("Ends", 1.0f);
    ending->Play();
    // Brings the four clocks to 0.2 s, so the jump of 2.5 s starts from a known place.
    Frames(2);
    paused->Pause();

    AudioSource::AdvanceClocks(2.5);
    EXPECT_NEAR(playing->time(), 2.7f, 1e-4);
    // 0.2 + 2.5 = 2.7 s is two whole loops and 0.7 s.
    EXPECT_NEAR(looping->time(), 0.7f, 1e-4);
    EXPECT_NEAR(paused->time(), 0.2f, 1e-4);
    // Its clip lasts 1 s and does not loop, so the jump runs past the end and stops it.
    EXPECT_FALSE(ending->isPlaying());
    // The next stepped frame goes on from there.
    Frames(1);
    EXPECT_NEAR(playing->time(), 2.8f, 1e-4);
}

TEST_F(AudioTest, MixFollowsTheGroupGainsAndTheSourceStream)
{
    AudioMixer mixer;
    auto master = mixer.AddGroup("Master", "MasterVolume");
    auto sfx = mixer.AddGroup("Sfx", "SfxVolume", master);
    AudioSource* source = MakeSource();
    // 22.05 kHz mono, resampled to the stereo 44.1 kHz output.
    source->clip = AudioClip::FromSamples("Hum", Sine(2.0f, 22050, 441, 0.8f), 1, 22050);
    source->volume = 0.5f;
    source->outputAudioMixerGroup = sfx;
    mixer.SetFloat("SfxVolume", -6);
    source->Play();

    // A tenth of a second, 4410 frames at the output rate.
    const int n = AudioDevice::Frequency / 10;
    std::vector<float> out(size_t(n) * 2, 0.0f);
    AudioDevice::Mix(out.data(), n);
    // A sine's RMS is its peak over the square root of 2; the source volume and the group gain
    // then scale it, to about 0.14.
    const float expected = 0.8f / std::sqrt(2.0f) * 0.5f * AudioMixer::DecibelsToGain(-6);
    EXPECT_NEAR(Rms(out, 0, size_t(n)), expected, expected * 0.02f);
    for (int i = 0; i < n; ++i) ASSERT_FLOAT_EQ(out[2 * i], out[2 * i + 1]); // mono on both sides
    // Still the sine after resampling: 441 Hz is 100 samples a period at the output rate.
    EXPECT_NEAR(out[2 * 150], -out[2 * 200], 0.01f);

    // A parameter change ramps over the next block: it starts near the old gain and ends at the new.
    mixer.SetFloat("MasterVolume", -80);
    // Cleared before each mix, so that what is measured comes from that block alone.
    std::fill(out.begin(), out.end(), 0.0f);
    AudioDevice::Mix(out.data(), n);
    EXPECT_GT(Rms(out, 0, 200), expected * 0.8f);
    EXPECT_LT(Rms(out, size_t(n) - 200, size_t(n)), expected * 0.05f);
    std::fill(out.begin(), out.end(), 0.0f);
    AudioDevice::Mix(out.data(), n);
    // The ramp ended in the block before. The gain formula would still leave a tiny signal here,
    // so an exact 0 means the mix cuts it off.
    EXPECT_EQ(Rms(out, 0, size_t(n)), 0.0f); // -80 dB is silence

    // Stopped, paused and destroyed sources add nothing; two sources add up.
    mixer.SetFloat("MasterVolume", 0);
    AudioSource* other = MakeSource();
    other->clip = source->clip;
    other->volume = 0.5f;
    other->outputAudioMixerGroup = sfx;
    // Restarts the first source so that both begin at the same sample. In phase their amplitudes
    // add up to exactly double; with another offset they could partly cancel.
    source->Play();
    other->Play();
    std::fill(out.begin(), out.end(), 0.0f);
    AudioDevice::Mix(out.data(), n);
    EXPECT_NEAR(Rms(out, 0, size_t(n)), 2 * expected, expected * 0.04f);
    other->Pause();
    // Takes the source with its node, so the pointer must not be used after this.
    Node::DestroyImmediate(source->node());
    std::fill(out.begin(), out.end(), 0.0f);
    AudioDevice::Mix(out.data(), n);
    EXPECT_EQ(Rms(out, 0, size_t(n)), 0.0f);
}

TEST_F(AudioTest, HeadlessRecordingHoldsExactlyTheMixedTime)
{
    const std::string path = ::testing::TempDir() + "audio_test_recording.wav";
    EXPECT_FALSE(AudioDevice::Open(true)); // headless: no device
    ASSERT_TRUE(AudioDevice::StartRecording(path));
    AudioSource* source = MakeSource();
    source->clip = AudioClip::FromSamples("Hum", Sine(1.0f, 44100, 441, 0.5f), 1, 44100);
    source->Play();
    // 44100 / 60 is exactly 735, so sixty steps make 44100 frames with no remainder.
    for (int i = 0; i < 60; ++i) AudioDevice::Advance(1.0 / 60); // 735 frames each
    // Closed before the file is loaded, so that the recording is finished when it is read back.
    AudioDevice::Close();
    auto recorded = AudioClip::LoadFile(path);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->channels(), 2);
    EXPECT_EQ(recorded->samples(), 44100);
    auto stream = recorded->OpenStream();
    std::vector<float> frames(size_t(44100) * 2);
    ASSERT_EQ(stream->Read(frames.data(), 44100), 44100);
    EXPECT_NEAR(Rms(frames, 0, 44100), 0.5f / std::sqrt(2.0f), 0.01f);
    std::remove(path.c_str());
}

TEST_F(AudioTest, FailedOutputIsSilentNotFatal)
{
    // Starts from a closed device, so that the next Open really tries the driver named here.
    AudioDevice::Close();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log::ClearCaptured();
    EXPECT_FALSE(AudioDevice::Open());
    EXPECT_FALSE(AudioDevice::Open()); // asked again: same answer, no second line
    EXPECT_TRUE(AudioDevice::IsSilent());
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_NE(Log::Captured()[0].message.find("without sound"), std::string::npos);

    AudioSource* source = MakeSource();
    source->clip = Tone("Beep", 0.5f);
    source->volume = 0.3f;
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // The clock runs on frames, not on a working device: 0.3 s of the 0.5 s clip have passed.
    Frames(3);
    EXPECT_NEAR(source->time(), 0.3f, 1e-4);
    source->Pause();
    source->UnPause();
    source->SetTime(0.1f);
    // 0.1 + 0.6 = 0.7 s lies past the end of the clip, so it ends as it would with sound.
    Frames(6);
    EXPECT_FALSE(source->isPlaying());
    // Still the one message from opening: playing without a device logs nothing further.
    EXPECT_EQ(Log::Captured().size(), 1u);
}

} // namespace
} // namespace engine
