#pragma once
// `vantor --level LEVEL_ID`: the normal start-up runs (content, session from the data folder,
// catalogue, menu scene), then that level opens straight on the game screen instead of the first
// menu, resuming its saved arrangement. Also the script commands that play and inspect it:
// tap-tile, drag-tile, dump, expect-screen, tap-button, wait-ready, wait-screen, crash, screenshot-tour.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class CommandLine;
class Driver;
} // namespace engine

namespace vantor::menu {
class GameScreen;
class LevelCompleteScreen;
} // namespace vantor::menu

namespace vantor::debug {

struct LevelRunnerOptions {
    std::string LevelId; // empty: the next level the player has not solved, and on through the campaign
};

void AddLevelRunnerOptions(engine::CommandLine& commandLine, LevelRunnerOptions& options);

class LevelRunner {
public:
    // Installs the menus of this mode; the start-up launches the level when it is ready. The game's
    // normal start installs it too (with no level id) until the campaign menus exist.
    static void Install(const LevelRunnerOptions& options);
    // Adds this mode's commands to a driver (the executable's and the tests').
    static void RegisterCommands(engine::Driver& driver);

    // The class name of the screen showing ("GameScreen", "LevelCompleteScreen", ...), or "".
    static std::string CurrentScreenName();
    // What `dump` writes.
    static nlohmann::ordered_json Dump();
    // True once the level is playable: input on, no intro, popup or screen change running.
    static bool IsReady();
    // True once the run found no level to play (content missing or broken); the process then
    // ends with a non-zero exit code.
    static bool NothingPlayable();

    static menu::GameScreen* GameScreen();
    static menu::LevelCompleteScreen* LevelCompleteScreen();
};

} // namespace vantor::debug
