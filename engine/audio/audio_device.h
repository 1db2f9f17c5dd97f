#pragma once
// The sound output. The game loop pulls it once a frame: `Advance` mixes the frame's share of time
// from every playing source, queues it to the sound device and/or appends it to a WAV recording.
// Without a device the share is exactly the game clock's (fixed in headless runs). With one, the
// share leans a little towards keeping the device's queue at `TargetQueuedFrames`, so the device's
// own clock, which never quite matches the game's, neither starves nor piles up: the device plays
// every block it is given, the same blocks the recording holds, and nothing is padded or dropped.
// Without a device (none, busy, or a headless run) the game goes on silently with the same clocks.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Where mixed sound is played: SDL's device, or a stand-in a test clocks itself.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Frames handed over that the device has not yet taken into its buffer.
    virtual uint32_t QueuedFrames() = 0;
    virtual void Queue(const float* stereo, int frames) = 0;
    // Starts playing what is queued; called once, when the first target is queued.
    virtual void Start() = 0;
};

class AudioDevice {
public:
    static constexpr int Frequency = 44100;
    static constexpr int Channels = 2;
    // Sound queued ahead of the device after each frame's block: enough that the device, which takes
    // a whole buffer at a time, never runs dry across the two still frames a window sleeps through
    // or a 30 ms frame; an effect started in a frame is heard 17 to 40 ms later.
    static constexpr uint32_t TargetQueuedFrames = Frequency * 46 / 1000;
    // A device that stops taking sound (a browser's suspended page, a stalled sound server) would let
    // the queue grow without end and play it all late: past this, blocks are recorded but not queued.
    static constexpr uint32_t MaxQueuedFrames = Frequency / 4;
    // The device's own buffer, which it takes from the queue a whole one at a time.
    static constexpr int DeviceBufferFrames = 512;

    // Opens the output once; later calls return the first result. A headless run opens no device.
    // A failure logs one line and leaves audio silent.
    static bool Open(bool headless = false);
    // Ends the recording (finishing its file) and closes the device.
    static void Close();
    // Plays through `output` instead of SDL's device (a test's clocked stand-in).
    static void OpenOutput(std::unique_ptr<AudioOutput> output);
    static bool IsOpen();
    // True once an open has failed or was headless (until Close).
    static bool IsSilent();

    // Writes everything mixed from now on to a 16-bit stereo WAV file, device or not. False (logged)
    // when the file cannot be created.
    static bool StartRecording(const std::string& path);
    static bool IsRecording();
    // Frames mixed since the recording started (its position; 0 without one).
    static long long RecordedFrames();

    // Mixes `seconds` of sound (fractions of a frame carry over to the next call).
    static void Advance(double seconds);
    // Mixes `frames` stereo frames into `out` (added to what is there), advancing every playing source.
    static void Mix(float* out, int frames);
};

} // namespace engine
