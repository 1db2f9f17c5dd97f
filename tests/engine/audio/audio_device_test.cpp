#include "engine/audio/audio_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "tests/support/engine_state.h"

namespace engine {
namespace {

// A sound card clocked by the test: it takes whole buffers from its queue at its own rate (never
// quite the game's), plays silence when the queue holds less than a buffer, and keeps all it played.
struct CardRecord {
    int underruns = 0;
    std::vector<float> played;
};

class ClockedOutput : public AudioOutput {
public:
    ClockedOutput(double rate, CardRecord& record) : rate(rate), record(record) {}

    uint32_t QueuedFrames() override { return uint32_t(queue.size() / AudioDevice::Channels); }
    void Queue(const float* stereo, int frames) override
    {
        queue.insert(queue.end(), stereo, stereo + size_t(frames) * AudioDevice::Channels);
    }
    void Start() override { started = true; }

    // Real time passes: the card plays what its clock allows.
    void Run(double seconds)
    {
        if (!started) return;
        due += seconds * AudioDevice::Frequency * rate;
        const size_t buffer = size_t(AudioDevice::DeviceBufferFrames) * AudioDevice::Channels;
        while (due >= AudioDevice::DeviceBufferFrames) {
            due -= AudioDevice::DeviceBufferFrames;
            if (queue.size() < buffer) {
                ++record.underruns;
                record.played.insert(record.played.end(), buffer, 0.0f);
                continue;
            }
            record.played.insert(record.played.end(), queue.begin(), queue.begin() + long(buffer));
            queue.erase(queue.begin(), queue.begin() + long(buffer));
        }
    }

    double rate;
    double due = 0;
    bool started = false;
    std::deque<float> queue;
    CardRecord& record; // outlives the card, which the device owns
};

std::vector<int16_t> ReadWavData(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::fseek(f, 44, SEEK_SET); // our own header: always 44 bytes
    std::vector<int16_t> data;
    uint8_t pair[2];
    while (std::fread(pair, 1, 2, f) == 2) data.push_back(int16_t(uint16_t(pair[0] | (pair[1] << 8))));
    std::fclose(f);
    return data;
}

int16_t AsRecorded(float v)
{
    return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

class AudioDeviceTest : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override
    {
        Log::SetEchoToStderr(false);
        testing::ResetEngineState();
    }
    void TearDown() override
    {
        AudioDevice::Close();
        testing::ResetEngineState();
        Log::SetEchoToStderr(true);
    }
};

// A minute of a looping tone with uneven frames (a 30 ms hitch now and then, the two-frame steps of
// a window sleeping while still): what the card played is the recording, block for block, with no
// gap, and its latency holds near the target instead of drifting with the card's clock.
TEST_P(AudioDeviceTest, DevicePlaysTheRecordingWithSteadyLatency)
{
    // One file per case: ctest runs the cases side by side.
    const std::string path = ::testing::TempDir() + "audio_device_test_" + std::to_string(::getpid()) + ".wav";
    CardRecord heard;
    auto owned = std::make_unique<ClockedOutput>(GetParam(), heard);
    ClockedOutput* card = owned.get();
    AudioDevice::OpenOutput(std::move(owned));
    ASSERT_TRUE(AudioDevice::IsOpen());
    ASSERT_TRUE(AudioDevice::StartRecording(path));

    std::vector<float> tone(size_t(AudioDevice::Frequency) * 2);
    for (size_t i = 0; i < tone.size() / 2; ++i) { // a rising sweep, so any slip shows
        const float t = float(i) / AudioDevice::Frequency;
        tone[2 * i] = 0.4f * std::sin(6.2831853f * (220.0f + 330.0f * t) * t);
        tone[2 * i + 1] = 0.3f * std::sin(6.2831853f * 330.0f * t);
    }
    AudioSource* source = Node::Create("Speaker")->AddComponent<AudioSource>();
    source->clip = AudioClip::FromSamples("Sweep", tone, 2, AudioDevice::Frequency);
    source->loop = true;
    source->Play();

    const double maxLatency = 0.060 * AudioDevice::Frequency;
    double gameSeconds = 0, lowAfterSettle = 1e9, highAfterSettle = 0;
    uint32_t seed = 7;
    for (int frame = 0; gameSeconds < 60.0; ++frame) {
        seed = seed * 1664525u + 1013904223u;
        double dt = 1.0 / 60 + (double(seed >> 8) / double(1u << 24) - 0.5) * 0.006; // ±3 ms jitter
        if (frame % 97 == 50) dt = 2.0 / 60;                                         // slept still frames
        if (frame % 613 == 300) dt = 0.030;                                          // a slow frame
        card->Run(dt);
        // A sound started in this frame begins this frame's block: it waits for the queue ahead of
        // it and what is left of the buffer the card is playing.
        const double latency = double(card->QueuedFrames()) + (AudioDevice::DeviceBufferFrames - card->due);
        AudioDevice::Advance(dt);
        gameSeconds += dt;
        if (!card->started) continue;
        EXPECT_LE(latency, maxLatency) << "frame " << frame;
        if (gameSeconds > 5) {
            lowAfterSettle = std::min(lowAfterSettle, latency);
            highAfterSettle = std::max(highAfterSettle, latency);
        }
    }
    AudioDevice::Close(); // the card goes with it; what it played stays in `heard`
    std::printf("card rate %.4f: latency %.1f .. %.1f ms after the first 5 s\n", GetParam(),
                1000 * lowAfterSettle / AudioDevice::Frequency, 1000 * highAfterSettle / AudioDevice::Frequency);

    EXPECT_EQ(heard.underruns, 0);
    // The card's clock drifts from the game's by up to 2 %: held, the latency stays within a buffer
    // and two frames of where it settled instead of growing or shrinking over the minute.
    EXPECT_LT(highAfterSettle - lowAfterSettle, AudioDevice::DeviceBufferFrames + 2 * 735);

    const std::vector<int16_t> recorded = ReadWavData(path);
    std::remove(path.c_str());
    ASSERT_GT(heard.played.size(), size_t(58) * AudioDevice::Frequency * 2); // the slowest card: 58.8 s
    ASSERT_GE(recorded.size(), heard.played.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < heard.played.size(); ++i)
        if (AsRecorded(heard.played[i]) != recorded[i]) ++mismatches;
    EXPECT_EQ(mismatches, 0u);
}

// A page's sound is suspended until the first tap: the card takes nothing for a while. The queue
// stops growing at its bound, and once the card plays again the latency comes back to the usual.
TEST(AudioDeviceHoldTest, ACardThatStopsTakingSoundIsNotBuriedInIt)
{
    Log::SetEchoToStderr(false);
    testing::ResetEngineState();
    CardRecord heard;
    auto owned = std::make_unique<ClockedOutput>(1.0, heard);
    ClockedOutput* card = owned.get();
    AudioDevice::OpenOutput(std::move(owned));
    const double dt = 1.0 / 60;
    uint32_t highest = 0;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        const bool suspended = frame >= 60 && frame < 60 * 11; // ten seconds without sound
        if (!suspended) card->Run(dt);
        AudioDevice::Advance(dt);
        highest = std::max(highest, card->QueuedFrames());
    }
    EXPECT_LE(highest, AudioDevice::MaxQueuedFrames + 800) << "the queue grew while nothing was taken";
    EXPECT_LT(card->QueuedFrames(), AudioDevice::TargetQueuedFrames + 512) << "still late long after the card came back";
    AudioDevice::Close();
    testing::ResetEngineState();
    Log::SetEchoToStderr(true);
}

// The card's rate against the game clock: exact, a crystal a little slow or fast, and the 2 % of a
// timer-paced device such as SDL's disk writer.
INSTANTIATE_TEST_SUITE_P(CardRates, AudioDeviceTest, ::testing::Values(1.0, 0.9995, 1.004, 0.98, 1.02));

} // namespace
} // namespace engine
