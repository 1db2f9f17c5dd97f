#pragma once
// Leads the player through the daily divination: its title, the card select screen, the daily
// game mode and the completion screens; the day rollover is the schedule's.
#include <functional>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "game/menu/i_menu_manager.h"

namespace spectrel::ui {
class BaseScreen;
}
namespace vantor::game {
class DailyPuzzleGameHelper;
}

namespace vantor::menu {
class GameScreen;
class LevelSelectScreen;
}

namespace vantor::menu::daily {

class DailyPuzzleTitle;
class DailyPuzzleSelect;
class DailyPuzzleLevelCompleteScreen;
class DailyPuzzleAllCompleteScreen;
class DailyPuzzleUnlockedScreen;

// The name keeps the spelling the other parts of the game use for it.
class DailyPuzzleMenuMananger : public engine::SingletonComponent<DailyPuzzleMenuMananger>, public IDailyPuzzleMenu {
public:
    using engine::SingletonComponent<DailyPuzzleMenuMananger>::Instance;
    static constexpr int MusicIndex = 3; // the track the daily menus play

    menu::GameScreen* GameScreen = nullptr;
    menu::LevelSelectScreen* LevelSelect = nullptr; // its clearing drops the boards a puzzle used
    // Wired by the campaign's menus: leaving the daily puzzles for the title.
    std::function<void()> LeaveAction;
    game::DailyPuzzleGameHelper* DailyPuzzleGameHelper = nullptr;
    DailyPuzzleTitle* DailyTitleScreen = nullptr;
    DailyPuzzleSelect* DailySelectScreen = nullptr;
    DailyPuzzleLevelCompleteScreen* LevelCompleteScreen = nullptr;
    daily::DailyPuzzleAllCompleteScreen* DailyPuzzleAllCompleteScreen = nullptr;
    daily::DailyPuzzleUnlockedScreen* DailyPuzzleUnlockedScreen = nullptr;

    // None without a player session.
    session::DailyPuzzleState* State() const;

    void Launch();
    void ShowDailyPuzzleTitle();
    void ShowDailyPuzzleSelect(bool skipDivination);
    void ShowDailyPuzzleGameScreen(session::DailyPuzzleType type);
    void ShowAllCompleteScreen();
    void DoShowDailyPuzzleUnlock(std::function<void()> onConfirm, std::function<void()> onCancel);
    void LeaveDailyPuzzle();
    // Its five screens (the header's back leaves the daily puzzles from each).
    std::vector<spectrel::ui::BaseScreen*> OwnScreens() const;
    std::string GetComplimentText(session::DailyPuzzleType type) const;
    // The completion screen's next: the select screen, or the all-complete screen after the last one.
    void ClickLevelCompleteNext();

    // IDailyPuzzleMenu
    void DoShowDailyPuzzleComplete(session::DailyPuzzleType type, data::Level* level) override;
    void ReturnAfterPuzzle() override;

private:
    engine::Routine DoPlayGame(session::DailyPuzzleType type);
    void setInputBlocked(bool blocked);
    void showHeader();
};

} // namespace vantor::menu::daily
