#pragma once
// Script commands that set up a player's progress for a test or a screenshot, and the daily
// puzzles' part of `dump`.
#include <nlohmann/json.hpp>

namespace engine {
class Driver;
}

namespace vantor::debug {

// `solve-levels N`: records the first N campaign levels (in campaign order) as solved with their
// perfect score, opening their clusters and packs, and saves: the progress a player with N
// solves has.
void RegisterProgressCommands(engine::Driver& driver);

// The first unsolved level in campaign order ("nextLevel", none when all are solved) and the
// number of solved levels ("solved") of all ("levels").
nlohmann::ordered_json ProgressDump();

// The switches the options keep in the session and the window's full screen; the options screen
// adds what it shows.
nlohmann::ordered_json OptionsDump();

// Today's daily puzzles and the countdown; the daily screens add what they show.
nlohmann::ordered_json DailyDump();

} // namespace vantor::debug
