/*
 * Measures the clips in the generated sound archives, and the code that makes and checks such
 * clips. The full-rate archive is decoded once into a map that the tests share read-only, and
 * small helpers turn its samples into levels, spectra, peak counts and note onsets, which the
 * tests compare with limits for effects and for music. The web archives are opened separately and
 * their music is held against the same map. The last two tests need no archive: they feed made-up
 * tones to the clip checker and run the synthesiser directly.
 */
#include "tools/content/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "engine/audio/audio_stream.h"
#include "engine/content/archive.h"
#include "engine/scene/node.h"
#include "lib/audio/audio_manager.h"
#include "tests/support/engine_state.h"
#include "tools/content/audio_archive.h"
#include "tools/content/content_writer.h"

namespace vantor::content {
namespace {

// The path comes from the build directory, so the archive must have been generated before these
// tests run.
const std::string kAudio = std::string(VANTOR_BIN_DIR) + "/StreamingAssets/audio.zip";

// Samples holds Channels values per frame, Mono one per frame, so second t of a clip starts at
// index t * Rate in Mono but at t * Rate * Channels in Samples.
struct Clip {
    int Rate = 0, Channels = 0;
    std::vector<float> Samples; // interleaved
    std::vector<float> Mono;    // both channels' mean
};

// Every clip of the generated archive, decoded as the game decodes it.
const std::map<std::string, Clip>& Decoded() {
    // Runs on the first call and is kept for the whole program, as decoding the archive for each
    // test would be slow. A clip that cannot be read or opened is left out without a failure here,
    // and a missing archive gives an empty map. Tests that loop over the map would then pass over
    // the gap, so the count in ArchiveHoldsEveryClipTheGamePlays is what reports it.
    static const auto clips = [] {
        std::map<std::string, Clip> out;
        auto archive = engine::Archive::Open(kAudio);
        if (!archive) return out;
        for (const std::string& entry : AudioClipEntries()) {
            auto bytes = archive->ReadBytes(entry + ".ogg");
            if (!bytes) continue;
            auto stream = engine::AudioStream::Open(std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)));
            if (!stream) continue;
            Clip clip;
            clip.Rate = stream->Frequency();
            clip.Channels = stream->Channels();
            // Read counts in frames, the buffer in floats: 4096 stereo frames need 8192 floats,
            // and a return of n means n * Channels valid values. The last block is usually
            // shorter, so only that part is appended.
            std::vector<float> block(size_t(4096) * size_t(clip.Channels));
            for (int n; (n = stream->Read(block.data(), 4096)) > 0;)
                clip.Samples.insert(clip.Samples.end(), block.begin(), block.begin() + long(n) * clip.Channels);
            clip.Mono.resize(clip.Samples.size() / size_t(clip.Channels));
            for (size_t i = 0; i < clip.Mono.size(); ++i) {
                float sum = 0;
                for (int c = 0; c < clip.Channels; ++c) sum += clip.Samples[i * size_t(clip.Channels) + size_t(c)];
                clip.Mono[i] = sum / float(clip.Channels);
            }
            out[entry] = std::move(clip);
        }
        return out;
    }();
    return clips;
}

double RmsDb(const std::vector<float>& s, size_t from, size_t to) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from && sum > 0 ? 10 * std::log10(sum / double(to - from)) : -200;
}

// Magnitude spectrum (dB) of a Hann-windowed 8192-sample stretch.
std::vector<double> Spectrum(const std::vector<float>& s, size_t from) {
    // Samples past the end of the clip stay zero, so a short stretch is padded. Each bin is rate /
    // 8192 Hz wide, and only the first half is returned because the spectrum of a real signal
    // mirrors itself. The 1e-12 keeps an empty bin finite, at -240 dB.
    const size_t n = 8192;
    std::vector<std::complex<double>> x(n);
    for (size_t i = 0; i < n && from + i < s.size(); ++i) x[i] = s[from + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / n));
    Fft(x);
    std::vector<double> db(n / 2);
    for (size_t i = 0; i < n / 2; ++i) db[i] = 20 * std::log10(std::abs(x[i]) + 1e-12);
    return db;
}

// Distinct spectral peaks within 30 dB of the strongest (local maxima over +-3 bins).
int Partials(const std::vector<double>& db) {
    // The lowest four bins are passed over, which keeps a constant offset or slow drift from
    // setting the top. Starting at 4 and stopping 4 short of the end also keeps i - 3 and i + 3
    // inside the spectrum.
    const double top = *std::max_element(db.begin() + 4, db.end());
    int peaks = 0;
    for (size_t i = 4; i + 4 < db.size(); ++i) {
        if (db[i] < top - 30) continue;
        bool highest = true;
        // The comparison is strict, so two equal neighbouring bins cancel each other and neither
        // counts as a peak.
        for (size_t k = i - 3; k <= i + 3; ++k) highest = highest && (k == i || db[k] < db[i]);
        peaks += highest;
    }
    return peaks;
}

// The first difference: bells and plucks stand out, the low pads fall away.
std::vector<float> Bright(const std::vector<float>& s) {
    // The result keeps the length of the input, with 0 for the first sample, which has no
    // predecessor; positions in it therefore match positions in the clip.
    std::vector<float> d(s.size(), 0.0f);
    for (size_t i = 1; i < s.size(); ++i) d[i] = s[i] - s[i - 1];
    return d;
}

// Struck notes per minute: 20 ms frames of the bright band 6 dB above the 100 ms before them.
double OnsetsPerMinute(const std::vector<float>& s, int rate) {
    const std::vector<float> d = Bright(s);
    // One frame is a hundredth of a second, so the five frames before it that serve as the
    // reference cover 50 ms.
    const size_t frame = size_t(rate / 100);
    int onsets = 0;
    size_t last = 0;
    // Starts five frames in so that the reference stretch never reaches before the clip. A rise
    // within five frames of the last onset is taken as the same note still growing; without that,
    // one slow attack could count several times.
    for (size_t at = 5 * frame; at + frame <= d.size(); at += frame)
        if (RmsDb(d, at, at + frame) > RmsDb(d, at - 5 * frame, at) + 6 && at - last > 5 * frame) {
            ++onsets;
            last = at;
        }
    // Scales by the clip's length: 10 onsets in 30 seconds give 20 per minute.
    return onsets * 60.0 * rate / double(s.size());
}

// Start of the loudest 8192-sample window, the length Spectrum analyses, tried in steps of a
// quarter window. The starting level of -300 lies under RmsDb's floor of -200, so the first window
// is accepted even if silent. A clip shorter than one window gives 0.
size_t Loudest(const std::vector<float>& s) {
    size_t best = 0;
    double bestDb = -300;
    for (size_t at = 0; at + 8192 <= s.size(); at += 2048)
        if (double d = RmsDb(s, at, at + 8192); d > bestDb) bestDb = d, best = at;
    return best;
}

TEST(AudioSynthTest, ArchiveHoldsEveryClipTheGamePlays) {
    // Decoded() drops unreadable clips quietly, so the count is compared before anything else.
    ASSERT_EQ(Decoded().size(), AudioClipEntries().size()) << kAudio;
    // The manager sits on a node of the engine's shared scene, so the state is cleared before it
    // is created and again at the end.
    engine::testing::ResetEngineState();
    auto* manager = engine::Node::Create("AudioManager")->AddComponent<spectrel::audio::AudioManager>();
    for (const auto& sfx : manager->Sfx) EXPECT_TRUE(Decoded().count("Sfx/" + sfx.Id)) << sfx.Id;
    for (const auto& name : manager->MusicNames) EXPECT_TRUE(Decoded().count("AudioClip/" + name)) << name;
    EXPECT_TRUE(Decoded().count("AudioClip/" + manager->TitleMusicName));
    for (const char* id : {"PickUpTile", "DropTile", "ShuffleIn", "ShuffleOut", "Heart", "Gong", "Boom", "LevelComplete1",
                           "LevelComplete2", "CompleteCluster", "RevealBoss", "UnlockCluster"})
        EXPECT_TRUE(Decoded().count(std::string("Sfx/") + id)) << id;
    // Mono has one value per frame, so this asks for at least two minutes.
    EXPECT_GE(Decoded().at("AudioClip/Music4").Mono.size(), size_t(120 * MusicRate));
    // Music in stereo at the full rate, effects mono at half of it.
    for (const auto& [entry, clip] : Decoded()) {
        // rfind with position 0 can match only at the start, which makes it a prefix test: the
        // folder part of the entry decides between music and effect.
        const bool music = entry.rfind("AudioClip/", 0) == 0;
        EXPECT_EQ(clip.Rate, music ? MusicRate : SfxRate) << entry;
        EXPECT_EQ(clip.Channels, music ? 2 : 1) << entry;
    }
    engine::testing::ResetEngineState();
}

TEST(AudioSynthTest, ClipsAreRichTonesWithEnvelopesNotBareBeeps) {
    for (const auto& [entry, clip] : Decoded()) {
        SCOPED_TRACE(entry);
        const std::vector<float>& s = clip.Mono;
        // Loudest only tries whole windows, so a shorter clip would be measured against padding.
        ASSERT_GT(s.size(), 8192u);
        // Several partials where it is loudest: a sine beep has one.
        EXPECT_GE(Partials(Spectrum(s, Loudest(s))), 4);
        if (entry.rfind("Sfx/", 0) == 0) {
            // An effect strikes and decays: its level falls far from the loudest 10 ms to the last.
            std::vector<double> frames;
            // Frames of 10 ms; a remainder shorter than that is dropped, so back() is the last
            // whole one. An ending in pure silence reads as -200 dB and meets the limit.
            const size_t ten = size_t(clip.Rate / 100);
            for (size_t at = 0; at + ten <= s.size(); at += ten) frames.push_back(RmsDb(s, at, at + ten));
            EXPECT_GT(*std::max_element(frames.begin(), frames.end()) - frames.back(), 30.0);
        } else {
            // Music is played, not held: notes are struck throughout, at a calm pace.
            const double onsets = OnsetsPerMinute(s, clip.Rate);
            // From one struck note in three seconds up to between six and seven a second.
            EXPECT_GT(onsets, 20.0);
            EXPECT_LT(onsets, 400.0);
        }
    }
}

// On headphones: the two channels differ (panned voices, two halls) yet belong together, and the
// top of the spectrum is there (the mono half-rate tracks had 0.06 % above 6 kHz and a 256 Hz centroid).
TEST(AudioSynthTest, MusicHasAStereoImageAndItsTopEnd) {
    for (const auto& [entry, clip] : Decoded()) {
        if (entry.rfind("AudioClip/", 0) != 0) continue;
        SCOPED_TRACE(entry);
        ASSERT_EQ(clip.Channels, 2);
        // Normalised correlation, so loudness cancels out. A right channel that is just 0.8 times
        // the left gives 0.8 / sqrt(0.64) = 1 and fails as mono: level differences alone do not
        // make a stereo image.
        double lr = 0, ll = 0, rr = 0;
        for (size_t i = 0; i + 1 < clip.Samples.size(); i += 2) {
            lr += double(clip.Samples[i]) * clip.Samples[i + 1];
            ll += double(clip.Samples[i]) * clip.Samples[i];
            rr += double(clip.Samples[i + 1]) * clip.Samples[i + 1];
        }
        const double correlation = lr / std::sqrt(ll * rr);
        EXPECT_LT(correlation, 0.97) << "nearly mono";
        EXPECT_GT(correlation, 0.3) << "the channels do not belong together";
        const SpectrumFigures spectrum = MeasureSpectrum(clip.Samples, 2, clip.Rate);
        EXPECT_GT(spectrum.Above6kPercent, 0.3);
        EXPECT_GT(spectrum.CentroidHz, 450);
    }
}

// The page's archives: every clip, the effects as they are in the one packed into its first download,
// the music mono at half the rate in the one it fetches after its first screen (and not in the first),
// its loops still whole.
TEST(AudioSynthTest, TheWebArchivesCarryEveryClipMonoAtHalfRate) {
    const std::string folder = std::string(VANTOR_BIN_DIR) + "/StreamingAssets/";
    auto effects = engine::Archive::Open(folder + WebAudioArchiveName), music = engine::Archive::Open(folder + WebMusicArchiveName);
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(music, nullptr);
    for (const std::string& entry : AudioClipEntries()) {
        SCOPED_TRACE(entry);
        const bool isMusic = entry.rfind("AudioClip/", 0) == 0;
        auto& archive = isMusic ? music : effects;
        // Looks for the clip in the archive where it does not belong, since one packed into both
        // would be downloaded twice.
        EXPECT_FALSE((isMusic ? effects : music)->ReadBytes(entry + ".ogg")) << "in the other archive too";
        auto bytes = archive->ReadBytes(entry + ".ogg");
        ASSERT_TRUE(bytes);
        auto stream = engine::AudioStream::Open(std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)));
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->Channels(), 1);
        EXPECT_EQ(stream->Frequency(), SfxRate);
        if (!isMusic) continue;
        // One block longer than the announced length, so a stream that decodes slightly more still
        // fits. The loop stops before a block that would overrun the buffer, and the resize below
        // cuts it to what was really read.
        std::vector<float> s(size_t(stream->Frames()) + 4096), block(4096);
        size_t at = 0;
        for (int n; (n = stream->Read(block.data(), 4096)) > 0 && at + size_t(n) <= s.size(); at += size_t(n))
            std::copy(block.begin(), block.begin() + n, s.begin() + long(at));
        s.resize(at);
        // Compared in seconds because the two versions have different sample rates.
        EXPECT_NEAR(double(s.size()) / SfxRate, double(Decoded().at(entry).Mono.size()) / MusicRate, 0.01);
        AudioClipFigures figures;
        figures.Entry = entry;
        // The two flags are loop and music, so the reduced track must pass the seam check again at
        // its new rate.
        const auto problems = CheckAudioClip(s, 1, SfxRate, true, true, figures);
        EXPECT_TRUE(problems.empty()) << problems[0];
    }
}

// Cuts each track into blocks of four bars of four beats and compares each pair. At 80 beats a
// minute a block lasts 16 * 60 / 80 = 12 seconds. The tempos here must match the tracks' own,
// otherwise the blocks drift off the bars and a repeated stretch no longer lines up with its copy.
// A remainder shorter than a block is ignored.
TEST(AudioSynthTest, MusicNeverRepeatsOneStretchOfFourBars) {
    const std::map<std::string, double> bpm = {{"AudioClip/Title", 80}, {"AudioClip/Music0", 72}, {"AudioClip/Music1", 66},
                                               {"AudioClip/Music2", 76}, {"AudioClip/Music3", 70}, {"AudioClip/Music4", 64}};
    for (const auto& [entry, tempo] : bpm) {
        SCOPED_TRACE(entry);
        const std::vector<float>& s = Decoded().at(entry).Mono;
        const size_t block = size_t(4 * 4 * 60.0 / tempo * MusicRate);
        const size_t blocks = s.size() / block;
        ASSERT_GE(blocks, 6u);
        double worst = 0;
        for (size_t a = 0; a < blocks; ++a)
            for (size_t b = a + 1; b < blocks; ++b) {
                // The dot product divided by both strengths is 1 for identical stretches whatever
                // their volume, and near 0 for unrelated ones.
                double dot = 0, na = 0, nb = 0;
                for (size_t i = 0; i < block; ++i) {
                    const double x = s[a * block + i], y = s[b * block + i];
                    dot += x * y, na += x * x, nb += y * y;
                }
                worst = std::max(worst, dot / std::sqrt(na * nb));
            }
        EXPECT_LT(worst, 0.8) << "two four-bar stretches are nearly the same";
    }
}

TEST(AudioSynthTest, TitleMusicAccentsEveryTriggerOfTheMarkup) {
    const std::vector<double> triggers = ParseTriggerMarkup(TitleTriggerMarkup());
    ASSERT_EQ(triggers.size(), 15u);
    EXPECT_DOUBLE_EQ(triggers.front(), 6.0);
    const std::vector<float>& s = Decoded().at("AudioClip/Title").Mono;
    int accented = 0;
    for (double t : triggers) {
        // Cuts 100 ms on each side of the trigger, so w is the trigger's own place in the slice.
        // The bright level after it must be 6 dB above the one before, about twice the amplitude.
        // The first trigger at 6 seconds leaves room for at - w.
        const size_t at = size_t(t * MusicRate), w = size_t(0.1 * MusicRate);
        const std::vector<float> d = Bright(std::vector<float>(s.begin() + long(at - w), s.begin() + long(at + w)));
        accented += RmsDb(d, w, 2 * w) > RmsDb(d, 0, w) + 6;
    }
    EXPECT_EQ(accented, int(triggers.size()));
}

// Each bad case breaks one thing in an otherwise acceptable tone. Its word may turn up in any of
// the reported problems, while the good cases must report none.
TEST(AudioSynthTest, ChecksRejectClippedQuietSilentLateAndSeamedClips) {
    const int rate = SfxRate;
    auto tone = [&](double seconds, double amplitude) {
        // The three weights add up to 1.8, so after the division the peak cannot exceed the
        // amplitude asked for.
        std::vector<float> s(size_t(seconds * rate));
        for (size_t i = 0; i < s.size(); ++i) // a chord, so only the fault under test trips
            s[i] = float(amplitude * (std::sin(i * 0.05) + 0.5 * std::sin(i * 0.0751) + 0.3 * std::sin(i * 0.1003)) / 1.8);
        return s;
    };
    struct Case {
        std::string name;
        std::vector<float> samples;
        bool loop, music;
        std::string expected; // a word of the problem; empty: none
    };
    std::vector<Case> cases;
    cases.push_back({"good music", tone(4, 0.14), false, true, ""});
    cases.push_back({"clipping", tone(4, 1.0), false, true, "peak"});
    cases.push_back({"quiet music", tone(4, 0.02), false, true, "RMS"});
    std::vector<float> gap = tone(4, 0.14);
    // Silences seconds 1 to 3, leaving sound on both sides.
    std::fill(gap.begin() + rate, gap.begin() + 3 * rate, 0.0f);
    cases.push_back({"silent stretch", gap, false, true, "silent second"});
    std::vector<float> late = tone(1, 0.4);
    // A fifth of a second of silence, well past the 50 ms the check names.
    std::fill(late.begin(), late.begin() + rate / 5, 0.0f);
    cases.push_back({"late effect", late, false, false, "first 50 ms"});
    std::vector<float> seam = tone(4, 0.14);
    // Cuts the last 20 ms to a tenth, so the end no longer meets the start. This matters only with
    // the loop flag set.
    for (size_t i = seam.size() - size_t(rate / 50); i < seam.size(); ++i) seam[i] *= 0.1f;
    cases.push_back({"stepped seam", seam, true, true, "seam"});
    // Stereo: the levels count both channels, and a seam must join in each.
    std::vector<float> stereo; // whole cycles only, so it loops
    // 441, 662 and 1003 whole cycles in four seconds, about 110, 166 and 251 Hz, so each sine ends
    // where it began.
    const size_t loopFrames = size_t(4 * rate);
    for (size_t i = 0; i < loopFrames; ++i) {
        const double t = 2 * M_PI * double(i) / double(loopFrames);
        const float v = float(0.14 * (std::sin(441 * t) + 0.5 * std::sin(662 * t) + 0.3 * std::sin(1003 * t)) / 1.8 * 1.4);
        stereo.insert(stereo.end(), {v, 0.8f * v});
    }
    cases.push_back({"good stereo loop", stereo, true, true, ""});
    // The length is even and the offset odd, so steps of two touch only the right channel; the
    // left still loops cleanly.
    for (size_t i = stereo.size() - size_t(rate / 50) * 2 + 1; i < stereo.size(); i += 2) stereo[i] *= 0.1f;
    cases.push_back({"right channel's seam", stereo, true, true, "seam"});
    for (const Case& c : cases) {
        AudioClipFigures figures;
        figures.Entry = c.name;
        // The channel count is read from the case's name: a new stereo case needs "stereo" or
        // "right" in it, or its interleaved samples are checked as mono.
        const int channels = c.name.find("stereo") != std::string::npos || c.name.find("right") != std::string::npos ? 2 : 1;
        const auto problems = CheckAudioClip(c.samples, channels, rate, c.loop, c.music, figures);
        if (c.expected.empty()) {
            EXPECT_TRUE(problems.empty()) << c.name << ": " << (problems.empty() ? "" : problems[0]);
        } else {
            const bool found = std::any_of(problems.begin(), problems.end(),
                                           [&](const std::string& p) { return p.find(c.expected) != std::string::npos; });
            EXPECT_TRUE(found) << c.name << ": " << (problems.empty() ? "no problem found" : problems[0]);
        }
    }
}

// Equality is exact, sample for sample. The second expectation shows that the seed really reaches
// the sound; a synthesiser ignoring it would pass the first.
TEST(AudioSynthTest, SynthesisIsDeterministicForTheSeed) {
    const std::vector<double> none;
    EXPECT_EQ(SynthesiseClip("Sfx/Heart", 7, none).Samples, SynthesiseClip("Sfx/Heart", 7, none).Samples);
    EXPECT_NE(SynthesiseClip("Sfx/Heart", 7, none).Samples, SynthesiseClip("Sfx/Heart", 8, none).Samples);
}

} // namespace
} // namespace vantor::content
