#pragma once
// The daily-puzzle game mode: a move limit (Past), a countdown (Present) or no limit (Future);
// decides win or loss, records a win and hands back to the daily menu. Progress is never kept.
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/game/daily_puzzle_state.h"
#include "lib/game/i_game_helper.h"
#include "lib/game/level_state.h"

namespace vantor::data {
struct Level;
}
namespace vantor::menu {
class IDailyPuzzleMenu;
class IGameScreen;
class IMenuManager;
}
namespace spectrel::game {
class Board;
class GameTimer;
} // namespace spectrel::game

namespace vantor::game {

enum class DailyPuzzleFailStrategy { LoseImmediately = 0, PromptContinue = 1, Continue = 2 };

class DailyPuzzleGameHelper : public engine::Component, public spectrel::game::IGameHelper {
public:
    static constexpr float TIME_PER_TILE_NORMAL = 3.0f; // seconds per perfect-score move
    static constexpr float TIME_PER_TILE_BOSS = 6.0f;
    static constexpr DailyPuzzleFailStrategy FAIL_ON_TIME = DailyPuzzleFailStrategy::LoseImmediately;
    static constexpr DailyPuzzleFailStrategy FAIL_ON_MOVES = DailyPuzzleFailStrategy::LoseImmediately;

    engine::Node* MenuPopupPrefab = nullptr;
    // Handed over by the menu scene: the campaign's menus (the game screen) and the daily menu.
    menu::IMenuManager* Menus = nullptr;
    menu::IDailyPuzzleMenu* DailyMenu = nullptr;
    session::DailyPuzzleType DailyPuzzleType = session::DailyPuzzleType::Past; // set before PlayLevel
    int TargetMoves = 0; // move limit of a Past puzzle
    bool DidWin = false;

    std::string LevelId() const;
    vantor::data::Level* Level() const;
    spectrel::session::LevelState* State() const;
    menu::IGameScreen* GameScreen() const;
    session::DailyPuzzleState* SessionDailyPuzzleState() const;
    spectrel::game::GameTimer* Timer() const;
    spectrel::game::Board* Board() const;

    // Starts the catalogue level as today's puzzle of DailyPuzzleType, always from a fresh shuffle.
    void PlayLevel(const std::string& levelId);

    void HandleStart() override;
    void HandleMove() override;
    void HandleUserExit() override;
    void SaveLevelState() override {}
    void ShowUI(bool isVisible) override;
    engine::Node* GetMenuPopupPrefab() override { return MenuPopupPrefab; }
    void HandleRestart() override;
    spectrel::ui::ScreenMusic Music() const override { return spectrel::ui::ScreenMusic::Keep(); } // the daily menu's goes on

private:
    void InitLimit();
    void OnTimeUp();
    void ShowLevelFinish();
    void ShowWin();
    engine::Routine DoShowLose();
    engine::Routine DoTransitionOutAndQuit();
    void TransitionOutAndQuit();

    bool attemptOver = false; // a win or loss has been decided; cleared by a new start or a retry
};

} // namespace vantor::game
