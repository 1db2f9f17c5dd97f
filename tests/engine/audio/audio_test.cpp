#include "engine/audio/audio_clip.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/app/frame.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"

namespace engine {
namespace {

std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds, int frequency = 22050)
{
    std::vector<float> samples(size_t(seconds * float(frequency)));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(float(i) * 0.05f);
    return AudioClip::FromSamples(name, samples, 1, frequency);
}

// Builds the two pages an OGG Vorbis file starts and ends with: enough for the clip's format and length.
std::vector<uint8_t> FakeOgg(int channels, uint32_t rate, uint64_t frames)
{
    std::vector<uint8_t> b;
    auto page = [&](uint64_t granule, const std::vector<uint8_t>& packet) {
        const char head[] = "OggS";
        b.insert(b.end(), head, head + 4);
        b.push_back(0);
        b.push_back(0);
        for (int i = 0; i < 8; ++i) b.push_back(uint8_t(granule >> (8 * i)));
        b.insert(b.end(), 12, 0); // serial, sequence, checksum
        b.push_back(1);
        b.push_back(uint8_t(packet.size()));
        b.insert(b.end(), packet.begin(), packet.end());
    };
    std::vector<uint8_t> ident = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, uint8_t(channels)};
    for (int i = 0; i < 4; ++i) ident.push_back(uint8_t(rate >> (8 * i)));
    ident.resize(30, 0);
    page(0, ident);
    page(frames, std::vector<uint8_t>(20, 7));
    return b;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetEchoToStderr(false);
        Log::SetCapture(true);
        Log::ClearCaptured();
        SceneManager::Reset();
        Time::Reset();
        Time::fixedStep = 0.1f;
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver = driver ? std::optional<std::string>(driver) : std::nullopt;
    }
    void TearDown() override
    {
        SceneManager::Reset();
        AudioDevice::Close();
        if (savedDriver) setenv("SDL_AUDIODRIVER", savedDriver->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
        Time::Reset();
        Time::fixedStep = 0;
        Log::SetCapture(false);
        Log::SetEchoToStderr(true);
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            StepFrame(0.1f);
            FinishFrame();
        }
    }
    AudioSource* MakeSource()
    {
        return Node::Create("Speaker")->AddComponent<AudioSource>();
    }

    std::optional<std::string> savedDriver;
};

TEST_F(AudioTest, DecibelParametersScaleGroupsDownTheTree)
{
    EXPECT_FLOAT_EQ(AudioMixer::DecibelsToGain(0), 1.0f);
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-20), 0.1f, 1e-6);
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-8), 0.398107f, 1e-5);
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-80), 1e-4f, 1e-8);
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-200), 1e-4f, 1e-8); // limited to -80 dB
    EXPECT_NEAR(AudioMixer::DecibelsToGain(40), 10.0f, 1e-4);   // and to +20 dB

    AudioMixer mixer;
    auto master = mixer.AddGroup("Master", "MasterVolume");
    auto music = mixer.AddGroup("Music", "MusicMasterVolume", master);
    auto musicA = mixer.AddGroup("MusicA", "MusicAVolume", music);
    auto plain = mixer.AddGroup("Plain", "", master);
    EXPECT_EQ(mixer.FindGroup("MusicA"), musicA);
    EXPECT_EQ(mixer.FindGroup("Nope"), nullptr);

    float db = 1;
    ASSERT_TRUE(mixer.GetFloat("MusicAVolume", db));
    EXPECT_EQ(db, 0.0f);
    EXPECT_TRUE(mixer.SetFloat("MusicMasterVolume", -8));
    EXPECT_TRUE(mixer.SetFloat("MusicAVolume", -20));
    EXPECT_FALSE(mixer.SetFloat("NoSuchParameter", -3));
    EXPECT_FALSE(mixer.GetFloat("NoSuchParameter", db));
    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -500));
    ASSERT_TRUE(mixer.GetFloat("MasterVolume", db));
    EXPECT_EQ(db, -80.0f);
    mixer.SetFloat("MasterVolume", -6);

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

    auto ogg = AudioClip::FromBytes("Theme", FakeOgg(2, 44100, 44100 * 90));
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(ogg->channels(), 2);
    EXPECT_EQ(ogg->frequency(), 44100);
    EXPECT_NEAR(ogg->length(), 90.0f, 1e-3);

    Log::ClearCaptured();
    EXPECT_EQ(AudioClip::FromBytes("Junk", std::vector<uint8_t>(100, 1)), nullptr);
    EXPECT_EQ(AudioClip::FromBytes("Empty", {}), nullptr);
    EXPECT_EQ(AudioClip::FromSamples("Odd", {0.1f, 0.2f, 0.3f}, 2, 22050), nullptr);
    EXPECT_EQ(AudioClip::LoadFile("/nonexistent/clip.ogg"), nullptr);
    EXPECT_EQ(Log::Captured().size(), 4u);
}

TEST_F(AudioTest, SourceClockPlaysPausesLoopsAndEnds)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(AudioDevice::Open(true));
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
    EXPECT_NEAR(source->time(), 0.15f, 1e-4);

    // Play again restarts; Stop rewinds; a new clip starts from 0.
    source->Play();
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

TEST_F(AudioTest, OutputChannelFollowsTheMixedVolume)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(AudioDevice::Open(true));
    AudioMixer mixer;
    auto master = mixer.AddGroup("Master", "MasterVolume");
    auto sfx = mixer.AddGroup("Sfx", "SfxVolume", master);
    AudioSource* source = MakeSource();
    source->clip = Tone("Click", 2.0f);
    source->volume = 0.5f;
    source->outputAudioMixerGroup = sfx;
    mixer.SetFloat("SfxVolume", -6);

    auto playingChannel = [] {
        for (int ch = 0; ch < AudioDevice::ChannelCount; ++ch)
            if (Mix_Playing(ch)) return ch;
        return -1;
    };
    source->Play();
    int ch = playingChannel();
    ASSERT_GE(ch, 0);
    EXPECT_EQ(Mix_Volume(ch, -1), int(std::lround(128 * 0.5f * AudioMixer::DecibelsToGain(-6))));
    mixer.SetFloat("MasterVolume", -80); // a parameter change reaches the output on the next frame
    Frames(1);
    EXPECT_EQ(Mix_Volume(ch, -1), 0);
    source->Stop();
    EXPECT_EQ(playingChannel(), -1);

    // A second source gets its own channel; destroying a playing source frees it.
    AudioSource* other = MakeSource();
    other->clip = source->clip;
    source->Play();
    other->Play();
    EXPECT_EQ(Mix_Playing(-1), 2);
    Node::DestroyImmediate(other->node());
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(AudioTest, FailedOutputIsSilentNotFatal)
{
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
    Frames(3);
    EXPECT_NEAR(source->time(), 0.3f, 1e-4);
    source->Pause();
    source->UnPause();
    source->SetTime(0.1f);
    Frames(6);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Log::Captured().size(), 1u);
}

} // namespace
} // namespace engine
