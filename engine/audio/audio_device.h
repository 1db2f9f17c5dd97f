#pragma once
// The sound output. The game loop pulls it once a frame: `Advance` mixes exactly the frame's share of
// time from every playing source, queues it to SDL's audio device and/or appends it to a WAV
// recording, so what is heard stays in step with the game's clock (fixed in headless runs).
// Without a device (none, busy, or a headless run) the game goes on silently with the same clocks.
#include <string>

namespace engine {

class AudioDevice {
public:
    static constexpr int Frequency = 44100;
    static constexpr int Channels = 2;

    // Opens the output once; later calls return the first result. A headless run opens no device.
    // A failure logs one line and leaves audio silent.
    static bool Open(bool headless = false);
    // Ends the recording (finishing its file) and closes the device.
    static void Close();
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
