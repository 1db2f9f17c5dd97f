#pragma once
// The script commands that play and inspect the game: tap-tile, drag-tile, dump, expect-screen,
// tap-button, wait-ready, wait-screen, crash, screenshot-tour. `vantor --level LEVEL_ID` is the
// developer's shortcut: the normal start-up runs, then that level opens straight on the game screen
// instead of the title, resuming its saved arrangement; from there the menus are the player's.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class CommandLine;
class Driver;
} // namespace engine

namespace vantor::debug {

struct LevelRunnerOptions {
    std::string LevelId; // empty: the player's start (the title, or the level in progress)
};

void AddLevelRunnerOptions(engine::CommandLine& commandLine, LevelRunnerOptions& options);

class LevelRunner {
public:
    // Adds this mode's commands to a driver (the executable's and the tests').
    static void RegisterCommands(engine::Driver& driver);

    // The class name of the topmost showing popup or screen ("GameScreen", "TitleScreen", ...), or "".
    static std::string CurrentScreenName();
    // What `dump` writes.
    static nlohmann::ordered_json Dump();
    // True once the level is playable: input on, no intro, popup or screen change running.
    static bool IsReady();
};

} // namespace vantor::debug
