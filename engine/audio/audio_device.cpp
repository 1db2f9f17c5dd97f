#include "engine/audio/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/log.h"

namespace engine {

void AudioSourcesMix(float* out, int frames); // audio_source.cpp

namespace {

enum class State { Closed, Open, Silent };
State state = State::Closed;
bool weInitedAudio = false;
double pendingFrames = 0;
std::vector<float> block;
std::unique_ptr<AudioOutput> output;
bool outputStarted = false;

constexpr Uint32 FrameBytes = sizeof(float) * AudioDevice::Channels;

class SdlOutput : public AudioOutput {
public:
    explicit SdlOutput(SDL_AudioDeviceID id) : device(id) {}
    ~SdlOutput() override { SDL_CloseAudioDevice(device); }
    uint32_t QueuedFrames() override { return SDL_GetQueuedAudioSize(device) / FrameBytes; }
    void Queue(const float* stereo, int frames) override { SDL_QueueAudio(device, stereo, Uint32(frames) * FrameBytes); }
    void Start() override { SDL_PauseAudioDevice(device, 0); }

private:
    SDL_AudioDeviceID device;
};

// How many frames to mix now for `clockFrames` of game time, leaning towards the target queue.
// A twelfth of the error a frame settles a step within a fraction of a second without anything
// heard; the slow sum learns a device clock that runs steadily fast or slow (a timer-paced device
// can be 2 % off), so the queue sits at the target rather than beside it. The lean is bounded, so
// a stall is made up over several frames rather than in one burst.
double leanSum = 0;
// The queue found before each frame's block since the device started, logged when it closes.
uint32_t queueLow = UINT32_MAX, queueHigh = 0;
int ranDry = 0; // frames that found the queue empty: the device played silence (a stalled frame)
int heldBack = 0; // frames whose block was not queued: the device had stopped taking sound

int LeanedFrames(int clockFrames, uint32_t queued)
{
    const double error = double(AudioDevice::TargetQueuedFrames) - double(queued) - double(clockFrames);
    const double limit = std::max(64.0, clockFrames * 0.25);
    leanSum = std::clamp(leanSum + error / 400.0, -limit, limit);
    return std::max(0, clockFrames + int(std::lround(std::clamp(error / 12.0 + leanSum, -limit, limit))));
}

struct Recording {
    std::FILE* file = nullptr;
    uint32_t dataBytes = 0;
    std::string path;
};
Recording recording;

void PutLE(std::FILE* f, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) std::fputc(int((v >> (8 * i)) & 0xff), f);
}

// Writes 44 bytes whatever the length, so the header can be rewritten in place. The RIFF size
// leaves out its own first 8 bytes, hence 36 plus the data. A frame is 4 bytes, which makes 176400
// bytes a second.
void WriteWavHeader(std::FILE* f, uint32_t dataBytes)
{
    std::fwrite("RIFF", 1, 4, f);
    PutLE(f, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    PutLE(f, 16, 4);
    PutLE(f, 1, 2);
    PutLE(f, AudioDevice::Channels, 2);
    PutLE(f, AudioDevice::Frequency, 4);
    PutLE(f, AudioDevice::Frequency * AudioDevice::Channels * 2, 4);
    PutLE(f, AudioDevice::Channels * 2, 2);
    PutLE(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    PutLE(f, dataBytes, 4);
}

// Overwrites the zero-length header now that the byte count is known. Without a recording it does
// nothing, so callers need not check first.
void FinishRecording()
{
    if (!recording.file) return;
    std::fseek(recording.file, 0, SEEK_SET);
    WriteWavHeader(recording.file, recording.dataBytes);
    if (std::fclose(recording.file) != 0) Log::Warning("Audio: could not finish the recording \"" + recording.path + "\"");
    recording = Recording{};
}

void Record(const float* samples, int frames)
{
    std::vector<uint8_t> bytes(size_t(frames) * AudioDevice::Channels * 2);
    for (size_t i = 0; i < size_t(frames) * AudioDevice::Channels; ++i) {
        // Summed sources can pass 1, and without the clamp the 16-bit value would wrap into noise.
        // 0.5 becomes 16384, stored as bytes 0x00, 0x40.
        const auto v = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        bytes[2 * i] = uint8_t(uint16_t(v) & 0xff);
        bytes[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), recording.file);
    recording.dataBytes += uint32_t(bytes.size());
}

} // namespace

bool AudioDevice::Open(bool headless)
{
    if (state != State::Closed) return state == State::Open;
    pendingFrames = 0;
    if (headless) {
        Log::Info("Audio: headless run, no sound device (the mix goes only to --audio-out)");
        state = State::Silent;
        return false;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("Audio: cannot open the sound output (") + SDL_GetError() +
                         "); continuing without sound");
            state = State::Silent;
            return false;
        }
        weInitedAudio = true;
    }
    SDL_AudioSpec want{};
    want.freq = Frequency;
    want.format = AUDIO_F32SYS;
    want.channels = Channels;
    want.samples = DeviceBufferFrames;
    want.callback = nullptr; // queued from the game loop
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        Log::Warning(std::string("Audio: cannot open the sound output (") + SDL_GetError() +
                     "); continuing without sound");
        if (weInitedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        weInitedAudio = false;
        state = State::Silent;
        return false;
    }
    // Paused until the first target is queued, so it never starts on silence.
    OpenOutput(std::make_unique<SdlOutput>(device));
    return true;
}

void AudioDevice::OpenOutput(std::unique_ptr<AudioOutput> out)
{
    output = std::move(out);
    outputStarted = false;
    leanSum = 0;
    pendingFrames = 0;
    state = output ? State::Open : State::Silent;
}

void AudioDevice::Close()
{
    FinishRecording();
    if (outputStarted && queueHigh > 0)
        Log::Info("Audio: the device's queue held " + std::to_string(queueLow * 1000 / Frequency) + " to " +
                  std::to_string(queueHigh * 1000 / Frequency) + " ms ahead of each frame's sound; it ran dry " +
                  std::to_string(ranDry) + " times" +
                  (heldBack ? "; " + std::to_string(heldBack) + " frames' sound was not queued while it took none" : ""));
    queueLow = UINT32_MAX;
    queueHigh = 0;
    ranDry = 0;
    heldBack = 0;
    output.reset();
    outputStarted = false;
    if (weInitedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    weInitedAudio = false;
    state = State::Closed;
    pendingFrames = 0;
}

bool AudioDevice::IsOpen()
{
    return state == State::Open;
}

bool AudioDevice::IsSilent()
{
    return state == State::Silent;
}

bool AudioDevice::StartRecording(const std::string& path)
{
    FinishRecording();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Log::Error("Audio: cannot write the recording \"" + path + "\"");
        return false;
    }
    recording.file = f;
    recording.path = path;
    // Reserves the header's place with a length of 0; FinishRecording fills in the real one.
    WriteWavHeader(f, 0);
    return true;
}

bool AudioDevice::IsRecording()
{
    return recording.file != nullptr;
}

long long AudioDevice::RecordedFrames()
{
    return recording.dataBytes / (2 * Channels);
}

void AudioDevice::Advance(double seconds)
{
    if (state != State::Open && !recording.file) return; // nobody listens: the sources keep only their clocks
    pendingFrames += std::max(0.0, seconds) * Frequency;
    const int clockFrames = int(std::floor(pendingFrames));
    pendingFrames -= clockFrames;
    int frames = clockFrames;
    bool hold = false;
    if (outputStarted) {
        const uint32_t queued = output->QueuedFrames();
        hold = queued > MaxQueuedFrames;
        if (hold) {
            ++heldBack;
        } else {
            queueLow = std::min(queueLow, queued);
            queueHigh = std::max(queueHigh, queued);
            if (queued == 0) ++ranDry;
            frames = LeanedFrames(clockFrames, queued);
        }
    } else if (output) {
        // Filling up before the first start: exactly to the target, so it starts where it will stay.
        frames = int(std::min<int64_t>(clockFrames, int64_t(TargetQueuedFrames) - int64_t(output->QueuedFrames())));
    }
    if (frames <= 0) return;
    block.assign(size_t(frames) * Channels, 0.0f);
    Mix(block.data(), frames);
    if (recording.file) Record(block.data(), frames);
    if (!output || hold) return;
    output->Queue(block.data(), frames);
    if (!outputStarted && output->QueuedFrames() >= TargetQueuedFrames) {
        output->Start();
        outputStarted = true;
    }
}

void AudioDevice::Mix(float* out, int frames)
{
    AudioSourcesMix(out, frames);
}

} // namespace engine
