#pragma once
// The options every run of the game understands. Later layers add theirs to the same CommandLine.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/driver/command_line.h"

namespace engine {

struct Options {
    bool Help = false;
    bool Headless = false;
    int Width = 540;
    int Height = 960;
    bool SizeGiven = false;   // --size was given
    float FixedDt = 0;        // seconds per frame; 0: real time in a window, 1/60 headless
    int Frames = -1;          // exit after this many frames; -1: run until quit
    std::string Screenshot;   // written after the last frame
    std::string AudioOut;     // WAV file receiving everything the run plays
    std::string DataDir;      // overrides the data folder
    std::string Script;       // driver commands to play
    std::string AssetsDir;    // overrides the streaming-assets folder (the content archives)
    std::string FrameStats;   // CSV of every frame's update and draw-submission time
    std::optional<uint32_t> Seed;

    // The time step the game loop uses.
    float EffectiveFixedDt() const { return FixedDt > 0 ? FixedDt : (Headless ? 1.0f / 60.0f : 0.0f); }
};

// Registers --help, --headless, --size, --fixed-dt, --frames, --screenshot, --data-dir, --assets, --script, --seed, --frame-stats.
void AddEngineOptions(CommandLine& commandLine, Options& options);

// "540x960" -> 540, 960; false for anything else (sizes 1 to 16384).
bool ParseSize(const std::string& text, int& width, int& height);

} // namespace engine
