/*
 * Routes the player between the daily screens and starts a daily level. Launch lets the schedule
 * open or renew the session, then picks the title or the card select from the saved state. A
 * chosen card leads through DoPlayGame to the board, and a solved one through the completion
 * screen to ReturnAfterPuzzle, which goes back to the cards or on to the all-complete screen.
 * Screen changes run inside transition callbacks, and the screens read the shared session state
 * when they are shown.
 */
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "game/data/data_manager.h"
#include "game/game/daily_puzzle_game_helper.h"
#include "game/game/daily_puzzle_schedule.h"
#include "game/menu/daily_puzzle/daily_puzzle_all_complete_screen.h"
#include "game/menu/daily_puzzle/daily_puzzle_level_complete_screen.h"
#include "game/menu/daily_puzzle/daily_puzzle_select.h"
#include "game/menu/daily_puzzle/daily_puzzle_title.h"
#include "game/menu/daily_puzzle/daily_puzzle_unlocked_screen.h"
#include "game/menu/game_screen/game_screen.h"
#include "game/menu/level_select/level_board.h"
#include "game/menu/level_select/level_select_screen.h"
#include "game/menu/level_select/level_select_screen.h"
#include "game/session/session_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/board_cache.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/privacy/analytics_event_base.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/screen_manager.h"

namespace vantor::menu::daily {

using engine::Log;
using session::DailyPuzzleType;
using session::SessionManager;
using spectrel::game::BoardCache;

namespace {

// The menus check both once when they start.
spectrel::ui::ScreenManager* Screens() { return spectrel::ui::ScreenManager::Instance(); }
spectrel::ui::MenuHeader* Header() { return Screens()->MenuHeader; }

void ScreenVisit(const std::string& name, const std::string& extra)
{
    spectrel::privacy::AnalyticsEventBase::Instance().ScreenVisit(name, extra);
}

} // namespace


// The pointer leads into the player session, so the changes callers make through it are the ones
// Save stores.
session::DailyPuzzleState* DailyPuzzleMenuMananger::State() const
{
    auto* sessions = SessionManager::Instance();
    return sessions && sessions->PlayerSession ? &sessions->PlayerSession->DailyPuzzleState : nullptr;
}

void DailyPuzzleMenuMananger::setInputBlocked(bool blocked)
{
    Screens()->InputBlocker->SetActive(blocked);
}

void DailyPuzzleMenuMananger::showHeader()
{
    Header()->Show(true, false, true, 0.5f);
}

void DailyPuzzleMenuMananger::Launch()
{
    session::DailyPuzzleState* state = State();
    if (!state) {
        Log::Error("DailyPuzzleMenuMananger.Launch: no player session");
        return;
    }
    if (state->SessionIsActive)
        game::DailyPuzzleSchedule::StartNewSessionIfExpired();
    else
        game::DailyPuzzleSchedule::StartSession();
    // Read after the schedule has run, so a session started just now decides which screen opens.
    if (!state->HasRevealedDivination) {
        ShowDailyPuzzleTitle();
        return;
    }
    ShowDailyPuzzleSelect(false);
}

void DailyPuzzleMenuMananger::ShowDailyPuzzleTitle()
{
    Header()->Hide();
    Screens()->Transition([this] { Screens()->ShowScreen(DailyTitleScreen); });
}

void DailyPuzzleMenuMananger::ShowDailyPuzzleSelect(bool skipDivination)
{
    ScreenVisit("DailyPuzzleSelect", "");
    session::DailyPuzzleState* state = State();
    if (!state) return;
    // Skipping counts as having revealed the cards and opens page 2, the game page. This is
    // written before the transition because the select screen reads the state when it is shown.
    if (skipDivination) {
        state->HasRevealedDivination = true;
        state->CurrentPage = 2;
        SessionManager::Instance()->Save(true);
    }
    // Taken before the transition and captured by value for the second callback. ReturnAfterPuzzle
    // sends a finished day to the all-complete screen, so the popup serves a day that was already
    // finished on entry.
    const bool allComplete = state->AllAvailablePuzzlesComplete();
    Screens()->Transition(
        [this] {
            showHeader();
            Screens()->ShowScreen(DailySelectScreen);
        },
        [allComplete] {
            if (!allComplete) return;
            if (auto* popups = spectrel::ui::PopupManager::Instance()) popups->Show("daily_complete_title", "daily_complete_body");
        });
}

void DailyPuzzleMenuMananger::ShowDailyPuzzleGameScreen(DailyPuzzleType type)
{
    ScreenVisit("DailyPuzzleGame", session::ToString(type));
    StartRoutine(DoPlayGame(type));
}

// Finds the level first and changes the screen afterwards, so a failed lookup logs an error and
// leaves the select screen as it was.
engine::Routine DailyPuzzleMenuMananger::DoPlayGame(DailyPuzzleType type)
{
    session::DailyPuzzleState* state = State();
    auto* catalogue = data::DataManager::Instance();
    auto levelId = state ? state->GetLevelId(type) : std::nullopt;
    data::Level* level = levelId && catalogue ? catalogue->GetLevel(*levelId) : nullptr;
    if (!level) {
        Log::Error("DailyPuzzleMenuMananger: no level for today's " + session::ToString(type) + " puzzle");
        co_return;
    }
    // Input stays blocked while the board loads, so a second tap can't start another level. An
    // exit added between here and the matching call below must lift the block too.
    setInputBlocked(true);
    Header()->Hide();
    auto* screens = Screens();
    co_await screens->WaitForTransitionOut();
    // A daily attempt always starts from a fresh shuffle: no saved arrangement is handed over.
    co_await LoadLevelBoard(level, false);
    if (auto* cache = BoardCache::Instance(); cache && cache->BoardContainer)
        cache->BoardContainer->SetLocalPosition({0, 0, 0});
    screens->ShowScreen(GameScreen);
    setInputBlocked(false);
    // Set before PlayLevel, so the helper knows which of the day's puzzles is being played when
    // the level starts.
    DailyPuzzleGameHelper->DailyPuzzleType = type;
    DailyPuzzleGameHelper->PlayLevel(level->Id);
    co_await screens->WaitForTransitionIn();
}

// The level may be null; its id is used for the analytics event and nothing else.
void DailyPuzzleMenuMananger::DoShowDailyPuzzleComplete(DailyPuzzleType type, data::Level* level)
{
    ScreenVisit("DailyPuzzleComplete", level ? level->Id : std::string());
    Screens()->Transition([this, type] {
        Screens()->ShowScreen(LevelCompleteScreen);
        // Called after ShowScreen, so the two seconds before the count-up begin when the screen is
        // put up, not while the old one leaves.
        LevelCompleteScreen->Init(type);
    });
}

void DailyPuzzleMenuMananger::ClickLevelCompleteNext()
{
    // Refreshes the header's number before the next screen is chosen.
    Header()->UpdateXp();
    ReturnAfterPuzzle();
}

void DailyPuzzleMenuMananger::ReturnAfterPuzzle()
{
    // Level select's clearing also drops the game manager's hold on the board just played.
    LevelSelect->DestroyContent();
    session::DailyPuzzleState* state = State();
    // With one of three available puzzles still open the player returns to the cards; after the
    // last one the closing screen follows.
    if (state && state->AllAvailablePuzzlesComplete())
        ShowAllCompleteScreen();
    else
        ShowDailyPuzzleSelect(false);
}

void DailyPuzzleMenuMananger::ShowAllCompleteScreen()
{
    ScreenVisit("DailyPuzzleAllComplete", "");
    Screens()->Transition([this] {
        Header()->Hide();
        Screens()->ShowScreen(DailyPuzzleAllCompleteScreen);
    });
}

void DailyPuzzleMenuMananger::DoShowDailyPuzzleUnlock(std::function<void()> onConfirm, std::function<void()> onCancel)
{
    // The callbacks are moved into the closure, then copied to the screen's fields when it is
    // shown, replacing those of an earlier showing.
    Screens()->Transition([this, onConfirm = std::move(onConfirm), onCancel = std::move(onCancel)] {
        Header()->Hide();
        BoardCache::Instance()->ShowAll(false); // the board just solved
        Screens()->ShowScreen(DailyPuzzleUnlockedScreen);
        DailyPuzzleUnlockedScreen->onConfirm = onConfirm;
        DailyPuzzleUnlockedScreen->onCancel = onCancel;
    });
}

std::vector<spectrel::ui::BaseScreen*> DailyPuzzleMenuMananger::OwnScreens() const
{
    return {DailyTitleScreen, DailySelectScreen, LevelCompleteScreen, DailyPuzzleAllCompleteScreen, DailyPuzzleUnlockedScreen};
}

void DailyPuzzleMenuMananger::LeaveDailyPuzzle()
{
    LeaveAction();
}

std::string DailyPuzzleMenuMananger::GetComplimentText(DailyPuzzleType type) const
{
    auto* texts = spectrel::localisation::LocalisationManager::Instance();
    session::DailyPuzzleState* state = State();
    if (!texts || !state) return "";
    // A type with no stored index falls back to 1. An index of 4 gives the text of
    // compliment_good_4, a space and the text of compliment_daily_suffix.
    auto found = state->ComplimentIndices.find(type);
    const int index = found != state->ComplimentIndices.end() ? found->second : 1;
    return texts->GetValueByKey("compliment_good_" + std::to_string(index)) + " " +
           texts->GetValueByKey("compliment_daily_suffix");
}


} // namespace vantor::menu::daily
