#pragma once
// The sound output (SDL_mixer). When it cannot be opened the game goes on silently: sources keep
// their clocks and states, nothing is heard.

namespace engine {

class AudioDevice {
public:
    static constexpr int ChannelCount = 32;

    // Opens the output once; later calls return the first result. Headless runs use SDL's dummy
    // driver unless SDL_AUDIODRIVER names another. A failure logs one line and makes audio silent.
    static bool Open(bool headless = false);
    static void Close();
    static bool IsOpen();
    // True once an open has failed (until Close).
    static bool IsSilent();

    // The output format, valid while open.
    static int Frequency();
    static int Channels();
    static int BytesPerFrame();

    // Grows with each Open; chunks from an earlier opening are stale.
    static int Generation();
};

} // namespace engine
