/*
 * Mixes the playing sources into stereo float blocks and passes each block to SDL's queue, to a
 * WAV recording, or to both. Open settles the state; Advance then turns elapsed seconds into whole
 * frames, has Mix fill the shared block, and hands it to Record and Queue. A recording does not
 * depend on the state, so a silent run can still be captured. The state is file-wide and has no
 * lock, so calls must not overlap.
 */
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
SDL_AudioDeviceID device = 0;
bool weInitedAudio = false;
// The fraction of a frame left over by the last Advance, below 1 between calls.
double pendingFrames = 0;
std::vector<float> block;

// Queued sound kept ahead of the device: enough to ride out a slow frame, little enough to feel instant.
constexpr Uint32 MinQueuedFrames = Uint32(AudioDevice::Frequency * 0.05);
constexpr Uint32 MaxQueuedFrames = Uint32(AudioDevice::Frequency * 0.3);
constexpr Uint32 FrameBytes = sizeof(float) * AudioDevice::Channels;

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

void Queue(const float* samples, int frames)
{
    Uint32 queued = SDL_GetQueuedAudioSize(device) / FrameBytes;
    if (queued > MaxQueuedFrames) return; // the device fell behind: drop this block rather than lag
    if (queued < MinQueuedFrames) {        // it ran dry (start, or a stall): pad with silence first
        // With 1000 frames queued, 1205 frames of silence bring the queue up to 2205 before the
        // block is added.
        std::vector<float> silence(size_t(MinQueuedFrames - queued) * AudioDevice::Channels, 0.0f);
        SDL_QueueAudio(device, silence.data(), Uint32(silence.size() * sizeof(float)));
    }
    SDL_QueueAudio(device, samples, Uint32(frames) * FrameBytes);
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
        // Remembered so that Close gives back only the subsystem this code started.
        weInitedAudio = true;
    }
    SDL_AudioSpec want{};
    want.freq = Frequency;
    want.format = AUDIO_F32SYS;
    want.channels = Channels;
    want.samples = 1024;
    want.callback = nullptr; // queued from the game loop
    // The final 0 allows no format changes: SDL converts if the hardware differs, so FrameBytes
    // stays right for the queue.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        Log::Warning(std::string("Audio: cannot open the sound output (") + SDL_GetError() +
                     "); continuing without sound");
        if (weInitedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        weInitedAudio = false;
        state = State::Silent;
        return false;
    }
    // SDL opens a device paused; until this call the queue would not drain.
    SDL_PauseAudioDevice(device, 0);
    state = State::Open;
    return true;
}

void AudioDevice::Close()
{
    FinishRecording();
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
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
    // Negative time counts as zero. At 1/144 s a call is worth 306.25 frames: it mixes 306 and
    // carries 0.25, so about every fourth call mixes 307.
    pendingFrames += std::max(0.0, seconds) * Frequency;
    const int frames = int(std::floor(pendingFrames));
    pendingFrames -= frames;
    if (frames <= 0) return;
    // Mixing adds to the buffer, so last call's sound must be zeroed first.
    block.assign(size_t(frames) * Channels, 0.0f);
    Mix(block.data(), frames);
    if (recording.file) Record(block.data(), frames);
    if (state == State::Open) Queue(block.data(), frames);
}

void AudioDevice::Mix(float* out, int frames)
{
    AudioSourcesMix(out, frames);
}

} // namespace engine
