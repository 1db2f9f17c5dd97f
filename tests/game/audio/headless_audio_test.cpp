// What a player hears, read from the WAV a headless run writes with --audio-out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "tests/game/menu/level_play_fixture.h"

namespace {

using levelplay::Json;
using levelplay::LevelPlayFixture;
namespace fs = std::filesystem;

constexpr int Rate = 44100;
constexpr int FramesPerStep = Rate / 60; // the headless clock's step is 1/60 s

// The left channel of a recording.
std::vector<float> ReadWav(const std::string& path)
{
    auto clip = engine::AudioClip::LoadFile(path);
    std::vector<float> left;
    if (!clip) return left;
    auto stream = clip->OpenStream();
    std::vector<float> block(8192);
    for (int n; (n = stream->Read(block.data(), 4096)) > 0;)
        for (int i = 0; i < n; ++i) left.push_back(block[size_t(2 * i)]);
    return left;
}

double RmsDb(const std::vector<float>& s, long long from, long long to)
{
    from = std::max(0LL, from);
    to = std::min<long long>(to, (long long)s.size());
    double sum = 0;
    for (long long i = from; i < to; ++i) sum += double(s[size_t(i)]) * s[size_t(i)];
    return to > from && sum > 0 ? 10 * std::log10(sum / double(to - from)) : -200;
}

struct Mark {
    long long recorded = -1, frame = -1;
};

class HeadlessAudioTest : public LevelPlayFixture {
protected:
    std::map<std::string, Mark> ReadMarks(const std::string& name) const
    {
        std::map<std::string, Mark> marks;
        std::ifstream in(PathFor(name));
        std::string label;
        Mark m;
        while (in >> label >> m.recorded >> m.frame) marks[label] = m;
        return marks;
    }
    static long long At(const Mark& m, double seconds) { return m.recorded + (long long)(seconds * Rate); }
};

TEST_F(HeadlessAudioTest, LevelPlaysMusicEffectsOnTheirFramesAndMutesToSilence)
{
    const Json start = FreshDump("start.json");
    const std::vector<levelplay::Swap> swaps = levelplay::SolvingSwaps(start);
    ASSERT_GE(swaps.size(), 2u);
    const std::string marks = PathFor("marks.txt");
    ExtraArgs = "--audio-out '" + PathFor("level.wav") + "'";
    std::vector<std::string> script = {"wait-ready 60", "audio-mark " + marks + " ready", "wait 2",
                                       "audio-mark " + marks + " music"};
    for (size_t i = 0; i < swaps.size(); ++i) {
        script.push_back("wait-ready 10");
        script.push_back("wait 0.5");
        script.push_back("audio-mark " + marks + " drag" + std::to_string(i));
        script.push_back("drag-tile " + swaps[i].from + " " + swaps[i].to + " 0.3");
    }
    for (const std::string& line : {std::string("wait-screen LevelCompleteScreen 60"), "audio-mark " + marks + " complete",
                                    std::string("wait 4"),
                                    std::string("mute sound off"), "audio-mark " + marks + " mute", std::string("wait 1"),
                                    "audio-mark " + marks + " muted", std::string("quit")})
        script.push_back(line);
    ASSERT_EQ(Play(script), 0);

    const std::vector<float> wav = ReadWav(PathFor("level.wav"));
    const auto m = ReadMarks("marks.txt");
    ASSERT_EQ(m.size(), 5 + swaps.size());
    // In step with the fixed clock: every frame adds exactly 1/60 s of sound.
    for (const auto& [label, mark] : m) EXPECT_EQ(mark.recorded, mark.frame * FramesPerStep) << label;

    // The cluster's track plays under the board at its level: -20 dBFS RMS through the -8 dB music master.
    const double music = RmsDb(wav, At(m.at("ready"), 1.0), At(m.at("music"), 0));
    EXPECT_GT(music, -33) << "music too quiet or missing";
    EXPECT_LT(music, -23) << "music too loud";

    // Each pick-up sounds within a few frames of the drag that caused it, well above the music.
    for (size_t i = 0; i < swaps.size(); ++i) {
        const Mark& drag = m.at("drag" + std::to_string(i));
        const double before = RmsDb(wav, At(drag, -0.3), At(drag, 0));
        long long onset = -1;
        for (long long at = drag.recorded; at < At(drag, 0.5) && onset < 0; at += Rate / 200)
            if (RmsDb(wav, at, at + Rate / 100) > before + 8) onset = at;
        ASSERT_GE(onset, 0) << "no effect after drag " << i;
        EXPECT_LE(onset - drag.recorded, 4 * FramesPerStep) << "effect of drag " << i << " is late";
    }

    // The level-complete screen sounds its chime within its first seconds, far above the music.
    const Mark& complete = m.at("complete");
    double chime = -200;
    for (long long at = complete.recorded; at < At(complete, 4.0); at += Rate / 40)
        chime = std::max(chime, RmsDb(wav, at, at + Rate / 20));
    EXPECT_GT(chime, music + 10);

    // Muting all sound fades out over 0.3 s; from then on the output is silent.
    const Mark& mute = m.at("mute");
    EXPECT_GT(RmsDb(wav, At(mute, -0.5), At(mute, 0)), -60);
    EXPECT_EQ(RmsDb(wav, At(mute, 0.3) + FramesPerStep, m.at("muted").recorded), -200);
    EXPECT_GT(RmsDb(wav, At(mute, 0), At(mute, 0.1)), -200); // a fade, not a cut
}

TEST_F(HeadlessAudioTest, ANewTrackCrossFadesWithTheOld)
{
    // Two runs from the same fresh start; only the second asks for another track.
    ExtraArgs = "--audio-out '" + PathFor("plain.wav") + "'";
    const std::string marks = PathFor("marks.txt");
    const std::vector<std::string> ending = {"mute music off", "audio-mark " + marks + " mute", "wait 1", "quit"};
    std::vector<std::string> plainRun = {"wait-ready 60", "wait 1", "audio-mark " + marks + " change", "wait 9.5"};
    plainRun.insert(plainRun.end(), ending.begin(), ending.end());
    ASSERT_EQ(Play(plainRun), 0);
    fs::remove_all(DataDir());
    ExtraArgs = "--audio-out '" + PathFor("fade.wav") + "'";
    std::vector<std::string> fadeRun = {"wait-ready 60", "wait 1", "play-music 3 0 -1 -1", "wait 9.5"};
    fadeRun.insert(fadeRun.end(), ending.begin(), ending.end());
    ASSERT_EQ(Play(fadeRun), 0);
    const std::vector<float> plain = ReadWav(PathFor("plain.wav")), fade = ReadWav(PathFor("fade.wav"));
    const auto m = ReadMarks("marks.txt");
    const Mark change = m.at("change");
    ASSERT_EQ(plain.size(), fade.size());
    ASSERT_GT((long long)plain.size(), At(change, 9.4));
    for (long long i = 0; i < change.recorded; ++i) ASSERT_EQ(plain[size_t(i)], fade[size_t(i)]) << "runs differ at " << i;

    // How much of the old track is left in the mix: its projection onto the run that kept it.
    auto oldShare = [&](double seconds) {
        double dot = 0, norm = 0;
        for (long long i = At(change, seconds - 0.25); i < At(change, seconds + 0.25); ++i) {
            dot += double(fade[size_t(i)]) * plain[size_t(i)];
            norm += double(plain[size_t(i)]) * plain[size_t(i)];
        }
        return norm > 0 ? dot / norm : 0.0;
    };
    // The old track falls along an InCirc curve in decibels over 8 s: slowly, then fast, then gone.
    EXPECT_GT(oldShare(1.0), 0.8);
    EXPECT_GT(oldShare(4.0), 0.12);
    EXPECT_LT(oldShare(4.0), 0.5);
    EXPECT_LT(oldShare(6.5), 0.12);
    EXPECT_LT(std::abs(oldShare(9.0)), 0.06); // gone: what is left is chance likeness of the two tracks
    // The new one rises over 3 s, and the mix never drops out on the way.
    auto newLevel = [&](double seconds) {
        const double share = oldShare(seconds);
        std::vector<float> rest;
        for (long long i = At(change, seconds - 0.25); i < At(change, seconds + 0.25); ++i)
            rest.push_back(fade[size_t(i)] - float(share) * plain[size_t(i)]);
        return RmsDb(rest, 0, (long long)rest.size());
    };
    EXPECT_GT(newLevel(3.5), newLevel(0.5) + 10);
    for (double t = 0.25; t < 9.0; t += 0.5) EXPECT_GT(RmsDb(fade, At(change, t), At(change, t + 0.5)), -40) << t;

    // Muting the music fades it out over 0.3 s, then nothing is heard.
    const Mark& mute = m.at("mute");
    EXPECT_GT(RmsDb(fade, At(mute, -0.3), At(mute, 0)), -40);
    EXPECT_EQ(RmsDb(fade, At(mute, 0.3) + FramesPerStep, (long long)fade.size()), -200);
}

// Interleaved 16-bit samples of our own recording (its header is always 44 bytes).
std::vector<int16_t> ReadWavData(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(44);
    std::vector<int16_t> out;
    for (char pair[2]; in.read(pair, 2);) out.push_back(int16_t(uint16_t(uint8_t(pair[0]) | (uint8_t(pair[1]) << 8))));
    return out;
}

// A window's sound device as SDL's disk driver writes it (32-bit float samples, in real time),
// against the same run's --audio-out: the same samples, shifted once by the device's start.
TEST_F(HeadlessAudioTest, AWindowsDevicePlaysTheRecordingSampleForSample)
{
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string device = PathFor("device.raw");
    environment = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + device + "' ";
    ExtraArgs = "--audio-out '" + PathFor("window.wav") + "'";
    const Json start = FreshDump("start.json");
    std::vector<std::string> script = {"wait-ready 60"};
    const std::vector<std::string> drags = DragLines(levelplay::SolvingSwaps(start));
    script.insert(script.end(), drags.begin(), drags.end()); // the effects of every swap over the music
    script.push_back("wait 3");
    script.push_back("quit");
    ASSERT_EQ(Play(script, "540x960", "xvfb-run -a -s '-screen 0 1024x1024x24'"), 0);

    const std::vector<int16_t> recorded = ReadWavData(PathFor("window.wav"));
    std::vector<int16_t> played;
    {
        std::ifstream in(device, std::ios::binary);
        for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
            played.push_back(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }
    ASSERT_GT(recorded.size(), size_t(2 * Rate * 4));
    ASSERT_GT(played.size(), size_t(2 * Rate * 4));
    // The device wrote silence while it waited for its first queue: find where the recording starts in it.
    size_t first = 0;
    while (first < recorded.size() && std::abs(recorded[first]) < 64) ++first;
    ASSERT_LT(first + 4096, recorded.size()) << "the recording is silent";
    long long offset = -1;
    for (size_t at = 0; at + 4096 < played.size() && offset < 0; ++at)
        if (std::equal(recorded.begin() + long(first), recorded.begin() + long(first) + 4096, played.begin() + long(at)))
            offset = (long long)at - (long long)first;
    ASSERT_GE(offset, 0) << "the recording's sound is not in what the device played";
    // From the first sound on, the device played exactly the recording until it was closed. Only a
    // frame that stalled longer than the queue (a loaded machine) lets it run dry, and then it plays
    // silence in between: the recording's samples still follow, none dropped, none changed.
    size_t i = first, j = size_t(offset) + first, gaps = 0, silent = 0;
    bool inGap = false;
    while (i < recorded.size() && j < played.size()) {
        if (played[j] == recorded[i]) {
            ++i, ++j;
            inGap = false;
        } else if (played[j] == 0) {
            gaps += !inGap;
            inGap = true;
            ++j, ++silent;
        } else {
            break;
        }
    }
    const size_t compared = i - first;
    EXPECT_TRUE(i == recorded.size() || j == played.size())
        << "the device played other sound at recorded sample " << i << " of " << recorded.size();
    EXPECT_GT(compared, size_t(2 * Rate * 3));
    std::string log;
    {
        std::ifstream in(fs::path(DataDir()) / "vantor.log");
        log.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = log.find("it ran dry ");
    ASSERT_NE(at, std::string::npos) << "the device's queue is logged on closing";
    const int dry = std::atoi(log.c_str() + at + 11);
    // A stalled frame's short block can be played inside one device period with silence on both
    // sides, so one stall may show as two gaps; without a stall there is none.
    EXPECT_LE(gaps, size_t(2 * dry)) << "silence the game did not cause";
    std::printf("device vs recording: %.1f s matched sample for sample after a %lld-frame offset; %zu gaps (%.1f ms) from %d "
                "stalled frames\n", double(compared) / 2 / Rate, offset / 2, gaps, 1000.0 * double(silent) / 2 / Rate, dry);
}

} // namespace
