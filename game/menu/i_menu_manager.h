#pragma once
// What the game-mode strategies need of the menus; the menu manager and the daily-puzzle menu
// implement these, and the menu scene hands them to the strategies when it builds them.
#include "game/data/level_complete_data.h"
#include "game/game/daily_puzzle_state.h"

namespace vantor::data {
struct Level;
struct Pack;
} // namespace vantor::data

namespace vantor::menu {

class IGameScreen;

class IMenuManager {
public:
    virtual ~IMenuManager() = default;
    virtual IGameScreen* GameScreen() = 0;
    virtual void ShowLevelSelect(data::Pack* pack, data::Level* levelToShow, bool scrollToNextIncomplete) = 0;
    virtual void ShowLevelComplete(data::LevelCompleteData levelCompleteData) = 0;

};

class IDailyPuzzleMenu {
public:
    virtual ~IDailyPuzzleMenu() = default;
    // After a win: the daily-puzzle complete screen.
    virtual void DoShowDailyPuzzleComplete(session::DailyPuzzleType type, data::Level* level) = 0;
    // After a puzzle was left: clears the board cache, then the selection or the all-complete screen.
    virtual void ReturnAfterPuzzle() = 0;

};

} // namespace vantor::menu
