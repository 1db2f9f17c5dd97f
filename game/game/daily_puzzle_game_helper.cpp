/*
 * One attempt at a daily puzzle runs through here, from preparing the board to handing back to the
 * daily menu. PlayLevel prepares the game and its limit, and HandleStart starts the clock of a
 * Present puzzle. HandleMove and OnTimeUp then decide the result, and both end in ShowLevelFinish,
 * which leads to ShowWin or DoShowLose. The attemptOver flag keeps a second verdict out until a
 * retry or a new start clears it. The accessors ask the managers again on each call, so callers
 * must expect null from them.
 */
#include "game/game/daily_puzzle_game_helper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "engine/ui/label.h"
#include "game/data/data_manager.h"
#include "game/menu/game_screen/i_game_screen.h"
#include "game/menu/i_menu_manager.h"
#include "game/session/session_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/board.h"
#include "lib/game/board_transitioner.h"
#include "lib/game/game_manager.h"
#include "lib/game/game_timer.h"
#include "lib/ui/popup_manager.h"

namespace vantor::game {
namespace {

using spectrel::game::GameManager;
using vantor::data::DataManager;
using vantor::session::DailyPuzzleType;
using vantor::session::SessionManager;

// The game screen may have no node for a given part, and null is then skipped.
void SetShown(engine::Node* node, bool visible)
{
    if (node) node->SetActive(visible);
}

} // namespace

std::string DailyPuzzleGameHelper::LevelId() const
{
    GameManager* manager = GameManager::Instance();
    return manager ? manager->CurrentBoardKey : std::string();
}

// The level follows the manager's current board key, so it is meaningful once a game has been
// prepared, and is null without a catalogue.
data::Level* DailyPuzzleGameHelper::Level() const
{
    DataManager* catalogue = DataManager::Instance();
    return catalogue ? catalogue->GetLevel(LevelId()) : nullptr;
}

// The pointer leads into the game manager's own LevelState, so it is fetched for each use and not
// kept.
spectrel::session::LevelState* DailyPuzzleGameHelper::State() const
{
    GameManager* manager = GameManager::Instance();
    return manager ? &manager->LevelState : nullptr;
}

menu::IGameScreen* DailyPuzzleGameHelper::GameScreen() const
{
    return Menus ? Menus->GameScreen() : nullptr;
}

session::DailyPuzzleState* DailyPuzzleGameHelper::SessionDailyPuzzleState() const
{
    SessionManager* sessions = SessionManager::Instance();
    return sessions && sessions->PlayerSession ? &sessions->PlayerSession->DailyPuzzleState : nullptr;
}

spectrel::game::GameTimer* DailyPuzzleGameHelper::Timer() const
{
    GameManager* manager = GameManager::Instance();
    return manager ? manager->GameTimer : nullptr;
}

spectrel::game::Board* DailyPuzzleGameHelper::Board() const
{
    GameManager* manager = GameManager::Instance();
    return manager ? manager->CurrentBoard : nullptr;
}

void DailyPuzzleGameHelper::PlayLevel(const std::string& levelId)
{
    GameManager* manager = GameManager::Instance();
    if (!manager) {
        engine::Log::Error("DailyPuzzleGameHelper.PlayLevel: no game manager");
        return;
    }
    // This is just a starting value: HandleMove and OnTimeUp set DidWin again before
    // ShowLevelFinish reads it.
    DidWin = true;
    attemptOver = false;
    // Fresh, untutored, whatever the main progression has saved for this level.
    if (!manager->PrepareGame(levelId, nullptr, this, nullptr)) return;
    // InitLimit finds the level through the manager's board key, so it has to follow a successful
    // PrepareGame. It also precedes the screen's PlayLevel, so the limit is in place when play
    // begins.
    InitLimit();
    menu::GameScreenOptions options;
    options.IsNewGame = true;
    options.DoZoomIn = false;
    options.TransitionIn = true;
    if (menu::IGameScreen* screen = GameScreen()) screen->PlayLevel(options);
    else engine::Log::Warning("DailyPuzzleGameHelper.PlayLevel: no game screen");
}

// Runs for a new game and again on each restart, so it sets the full limit every time and does not
// start the clock.
void DailyPuzzleGameHelper::InitLimit()
{
    data::Level* level = Level();
    if (!level) return;
    menu::IGameScreen* screen = GameScreen();
    engine::Label* limitValue = screen ? screen->LimitValue() : nullptr;
    switch (DailyPuzzleType) {
    case DailyPuzzleType::Present: {
        if (screen) {
            SetShown(screen->TimeIcon(), true);
            SetShown(screen->MovesIcon(), false);
        }
        bool boss = level->Pack && level->Pack->IsBoss;
        // The perfect score sets the time. With a perfect score of 12, a normal pack gives 3 * 12
        // = 36 seconds and a boss pack 6 * 12 = 72.
        float seconds = (boss ? TIME_PER_TILE_BOSS : TIME_PER_TILE_NORMAL) * float(level->PerfectScore);
        if (spectrel::game::GameTimer* timer = Timer()) timer->TimeRemaining = seconds;
        if (limitValue) limitValue->SetText(std::to_string(int(std::floor(seconds))));
        break;
    }
    case DailyPuzzleType::Past: {
        SessionManager* sessions = SessionManager::Instance();
        int score = sessions ? sessions->GetLevelScore(level->Id) : 0;
        if (score <= 0) engine::Log::Info("ATTN: shouldn't have picked a level without an existing LevelScore!");
        // The player may use as many moves as their saved score, but the limit never drops below
        // the perfect score, which would make the puzzle unsolvable. With a perfect score of 10, a
        // saved 14 gives 14 moves, and a missing score of 0 gives 10.
        TargetMoves = std::max(level->PerfectScore, score);
        if (screen) {
            SetShown(screen->MovesIcon(), true);
            SetShown(screen->TimeIcon(), false);
        }
        if (limitValue) limitValue->SetText(std::to_string(TargetMoves));
        break;
    }
    // Nothing to set up, as ShowUI keeps the limit group hidden for this type.
    case DailyPuzzleType::Future:
        break;
    }
}

void DailyPuzzleGameHelper::ShowUI(bool isVisible)
{
    menu::IGameScreen* screen = GameScreen();
    if (!screen) return;
    SetShown(screen->MenuButton(), isVisible);
    SetShown(screen->ZoomButton(), isVisible);
    SetShown(screen->LimitGroup(), isVisible && DailyPuzzleType != DailyPuzzleType::Future);
}

void DailyPuzzleGameHelper::HandleStart()
{
    if (DailyPuzzleType != DailyPuzzleType::Present) return;
    spectrel::game::GameTimer* timer = Timer();
    if (!timer) return;
    std::weak_ptr<void> alive = Lifetime();
    // The timer is reached through the game manager and may fire after this component is gone. The
    // weak token is tested before this is touched. The callback is set before StartTimer, so that
    // no time-up can come without a receiver.
    timer->OnTimeUp = [this, alive] {
        if (!alive.expired()) OnTimeUp();
    };
    timer->StartTimer();
}

void DailyPuzzleGameHelper::HandleMove()
{
    spectrel::session::LevelState* state = State();
    // Moves reported after the verdict are ignored, or a finished puzzle could be recorded twice.
    if (!state || attemptOver) return;
    // Checked before the limit, so the last allowed move still wins when it solves.
    if (state->CheckComplete()) {
        DidWin = true;
        if (spectrel::game::GameTimer* timer = Timer()) timer->StopTimer();
        ShowLevelFinish();
        return;
    }
    if (DailyPuzzleType != DailyPuzzleType::Past) return;
    menu::IGameScreen* screen = GameScreen();
    // The label counts down. With a limit of 14, the 13th move shows 1 and the 14th shows 0, which
    // loses unless that move solved the puzzle.
    if (engine::Label* limitValue = screen ? screen->LimitValue() : nullptr)
        limitValue->SetText(std::to_string(TargetMoves - state->Moves));
    if (state->Moves >= TargetMoves) {
        DidWin = false;
        ShowLevelFinish();
    }
}

void DailyPuzzleGameHelper::OnTimeUp()
{
    // A time-up that arrives after the verdict must not turn a win into a loss.
    if (attemptOver) return;
    engine::Log::Info("DailyPuzzleGameHelper. Time up!");
    DidWin = false;
    ShowLevelFinish();
}

void DailyPuzzleGameHelper::ShowLevelFinish()
{
    // Set before anything else, so a move or time-up raised during the steps below finds the
    // attempt closed.
    attemptOver = true;
    if (spectrel::game::GameTimer* timer = Timer()) timer->StopTimer();
    GameManager* manager = GameManager::Instance();
    if (manager && manager->BoardInputManager) manager->BoardInputManager->Disable();
    ShowUI(false);
    // A loss leaves before the session is touched, so the puzzle stays uncompleted and no Xp is
    // given.
    if (!DidWin) {
        StartRoutine(DoShowLose());
        return;
    }
    SessionManager* sessions = SessionManager::Instance();
    // The win is recorded and saved before the completion display starts, so leaving during that
    // display does not lose it. Without a session the win is still shown.
    if (sessions && sessions->PlayerSession) {
        sessions->PlayerSession->DailyPuzzleState.Complete(DailyPuzzleType);
        sessions->PlayerSession->Xp += 1;
        sessions->Save(true);
    }
    ShowWin();
}

void DailyPuzzleGameHelper::ShowWin()
{
    session::DailyPuzzleType type = DailyPuzzleType;
    data::Level* level = Level();
    menu::IDailyPuzzleMenu* daily = DailyMenu;
    // The callback holds copies of the menu pointer, type and level instead of this, so it still
    // works if this component is gone by the time the screen calls it. Without a game screen it is
    // called at once.
    auto next = [daily, type, level] {
        if (daily) daily->DoShowDailyPuzzleComplete(type, level);
    };
    if (menu::IGameScreen* screen = GameScreen()) screen->ShowLevelComplete(next);
    else next();
}

engine::Routine DailyPuzzleGameHelper::DoShowLose()
{
    // Leaves the final board in view for a second before the popup covers it.
    co_await engine::Wait::Seconds(1);
    std::string title = DailyPuzzleType == DailyPuzzleType::Past ? "popup_daily_fail_moves_title" : "popup_daily_fail_time_title";
    spectrel::ui::PopupManager* popups = spectrel::ui::PopupManager::Instance();
    if (!popups) {
        engine::Log::Warning("DailyPuzzleGameHelper: no popup manager for the fail popup");
        co_return;
    }
    // The popup's answer can come at any later time, so both callbacks check that this component
    // still exists.
    std::weak_ptr<void> alive = Lifetime();
    auto retry = [this, alive] {
        if (alive.expired()) return;
        if (menu::IGameScreen* screen = GameScreen()) screen->OnRestart();
    };
    auto giveUp = [this, alive] {
        if (!alive.expired()) TransitionOutAndQuit();
    };
    popups->Show(title, "popup_daily_fail_body", retry, giveUp);
}

void DailyPuzzleGameHelper::HandleRestart()
{
    // The flag is cleared before the level restarts, or HandleMove would ignore the new attempt's
    // moves. InitLimit comes last and replaces the used-up limit with a full one.
    attemptOver = false;
    if (GameManager* manager = GameManager::Instance()) manager->RestartLevel();
    InitLimit();
}

void DailyPuzzleGameHelper::HandleUserExit()
{
    // The clock stops first, so time cannot run out and bring up the fail popup while the tiles
    // are leaving.
    if (spectrel::game::GameTimer* timer = Timer()) timer->StopTimer();
    GameManager* manager = GameManager::Instance();
    if (manager && manager->BoardInputManager) manager->BoardInputManager->Disable();
    ShowUI(false);
    StartRoutine(DoTransitionOutAndQuit());
}

void DailyPuzzleGameHelper::TransitionOutAndQuit() { StartRoutine(DoTransitionOutAndQuit()); }

engine::Routine DailyPuzzleGameHelper::DoTransitionOutAndQuit()
{
    spectrel::audio::PlaySfx("ShuffleOut");
    menu::IGameScreen* screen = GameScreen();
    spectrel::game::BoardTransitioner* transitioner = screen ? screen->BoardTransitioner() : nullptr;
    // The daily menu returns after the tiles have gone. Without a transitioner or a board there is
    // nothing to wait for, and it returns at once.
    if (transitioner && Board()) co_await transitioner->TransitionTilesOut(Board()->BoardTiles(), 1);
    if (DailyMenu) DailyMenu->ReturnAfterPuzzle();
}

} // namespace vantor::game
