#include "game/game/main_game_helper.h"

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "game/data/data_manager.h"
#include "game/menu/game_screen/i_game_screen.h"
#include "game/menu/i_menu_manager.h"
#include "game/session/session_manager.h"
#include "lib/game/board_cache.h"
#include "lib/game/game_manager.h"
#include "lib/privacy/analytics_event_base.h"
#include "lib/scores/average_scores_manager.h"

namespace vantor::game {
namespace {

using spectrel::game::GameManager;
using vantor::data::DataManager;
using vantor::session::SessionManager;

// A null node is skipped, so ShowUI need not check each widget of the screen.
void SetShown(engine::Node* node, bool visible)
{
    if (node) node->SetActive(visible);
}

} // namespace

// An empty string when there is no game manager; otherwise a copy of the current board's key,
// which is also the level's id.
std::string MainGameHelper::LevelId() const
{
    GameManager* manager = GameManager::Instance();
    return manager ? manager->CurrentBoardKey : std::string();
}

data::Level* MainGameHelper::Level() const
{
    DataManager* catalogue = DataManager::Instance();
    return catalogue ? catalogue->GetLevel(LevelId()) : nullptr;
}

// Points into the game manager's own state, not at a copy, so it follows every later change of
// that state. Null without a manager.
spectrel::session::LevelState* MainGameHelper::State() const
{
    GameManager* manager = GameManager::Instance();
    return manager ? &manager->LevelState : nullptr;
}

menu::IGameScreen* MainGameHelper::GameScreen() const
{
    return Menus ? Menus->GameScreen() : nullptr;
}

void MainGameHelper::PlayLevel(data::Level* level, std::optional<menu::GameScreenOptions> options)
{
    GameManager* manager = GameManager::Instance();
    SessionManager* sessions = SessionManager::Instance();
    DataManager* catalogue = DataManager::Instance();
    if (!level || !manager || !sessions || !sessions->PlayerSession || !catalogue) {
        engine::Log::Error("MainGameHelper.PlayLevel: no level, game manager, session or catalogue");
        return;
    }
    spectrel::privacy::AnalyticsEventBase::Instance().LevelStart(level->Id);
    // A copy: preparing the level saves, which rewrites the table the pointer reads.
    std::optional<spectrel::session::LevelState> state;
    if (const auto* saved = sessions->GetLevelState(level->Id)) state = *saved;
    // The board may have changed with a content update, or the file been damaged: a state that is
    // not an arrangement of this board would look solved and never complete, or leave tiles stuck.
    auto* cache = spectrel::game::BoardCache::Instance();
    if (state && !spectrel::session::LevelState::IsArrangementOf(*state, cache ? cache->GetBoard(level->Id) : nullptr)) {
        engine::Log::Warning("MainGameHelper.PlayLevel: the saved state of " + level->Id +
                             " is not an arrangement of its board; the level starts afresh");
        // Emptying the copy has two effects below: PrepareGame gets a null state, and IsNewGame
        // becomes true.
        state.reset();
    }
    const auto* tutorialDef = catalogue->GetTutorialForLevel(level->Id);
    // Passing this object makes it the helper for the prepared game. A refusal returns here,
    // before the level is marked as in progress or any screen is shown.
    if (!manager->PrepareGame(level->Id, state ? &*state : nullptr, this, tutorialDef)) return;
    sessions->PlayerSession->CurrentLevelInProgress = level->Id;
    sessions->Save(true);
    if (!options) options = menu::GameScreenOptions{};
    // Overwrites the caller's value: whether the game is new depends only on a usable saved state
    // having been found.
    options->IsNewGame = !state.has_value();
    if (menu::IGameScreen* screen = GameScreen()) screen->PlayLevel(*options);
    else engine::Log::Warning("MainGameHelper.PlayLevel: no game screen");
}

// The state is stored under the current board's key, the same id by which PlayLevel looks it up
// again.
void MainGameHelper::SaveLevelState()
{
    SessionManager* sessions = SessionManager::Instance();
    spectrel::session::LevelState* state = State();
    if (sessions && state) sessions->SaveLevelState(LevelId(), *state);
}

void MainGameHelper::HandleRestart()
{
    if (GameManager* manager = GameManager::Instance()) manager->RestartLevel();
}

// Only the menu and zoom buttons follow isVisible; the limit group is hidden in either case, as
// this mode shows none.
void MainGameHelper::ShowUI(bool isVisible)
{
    menu::IGameScreen* screen = GameScreen();
    if (!screen) return;
    SetShown(screen->MenuButton(), isVisible);
    SetShown(screen->ZoomButton(), isVisible);
    SetShown(screen->LimitGroup(), false);
}

void MainGameHelper::HandleUserExit()
{
    SessionManager* sessions = SessionManager::Instance();
    if (sessions && sessions->PlayerSession) {
        sessions->PlayerSession->CurrentLevelInProgress.reset();
        sessions->Save(true);
    }
    data::Level* level = Level();
    if (level && Menus) Menus->ShowLevelSelect(level->Pack, level, false);
}

void MainGameHelper::HandleMove()
{
    spectrel::session::LevelState* state = State();
    if (state && state->CheckComplete()) GameComplete();
}

spectrel::ui::ScreenMusic MainGameHelper::Music() const
{
    data::Level* level = Level();
    if (!level || !level->Pack || !level->Pack->Cluster) return spectrel::ui::ScreenMusic::Keep();
    return spectrel::ui::ScreenMusic::Track(level->Pack->Cluster->MusicIndex);
}

void MainGameHelper::GameComplete()
{
    const std::string levelId = LevelId();
    SessionManager* sessions = SessionManager::Instance();
    auto* scores = spectrel::scores::AverageScoresManager::Instance();
    if (!sessions || !sessions->PlayerSession || !Level()) {
        if (scores) scores->SubmitScoreForLevel(levelId, State()->Moves);
        engine::Log::Error("MainGameHelper.GameComplete: no session or level " + levelId);
        return;
    }
    // The solve is recorded now, in this one major save, not after the finish animation: a quit, a
    // crash or a power cut during the animation must not lose it. What the level-complete screen
    // shows is worked out at this moment and carried to it unchanged: the average is the one known
    // before this solve's own score is submitted, and the outcome is judged against that figure.
    completed = applyLevelComplete();
    // Counted in the same save as the solve, so no later average is ever made of this player's alone.
    if (scores && scores->SubmitScoreForLevel(levelId, State()->Moves)) sessions->CountSubmittedScore(levelId);
    sessions->PlayerSession->CurrentLevelInProgress.reset();
    sessions->Save(true);
    // The progress goes to the disk before the level's state leaves the table, so no moment exists
    // where neither holds the solve.
    sessions->SaveNow();
    sessions->RemoveLevelState(levelId);
    menu::IGameScreen* screen = GameScreen();
    if (!screen) {
        OnLevelCompleteShown();
        return;
    }
    std::weak_ptr<void> alive = Lifetime();
    screen->ShowLevelComplete([this, alive] {
        if (!alive.expired()) OnLevelCompleteShown();
    });
}

void MainGameHelper::OnLevelCompleteShown()
{
    if (!completed) return;
    const data::LevelCompleteData data = *completed;
    completed.reset();
    spectrel::privacy::AnalyticsEventBase::Instance().LevelComplete(data.Level->Id);
    if (Menus) Menus->ShowLevelComplete(data);
}

// Finds what the solve changed by reading progress before and after CompleteLevel and comparing.
// The caller must have checked the managers, the session and the level.
data::LevelCompleteData MainGameHelper::applyLevelComplete()
{
    GameManager* manager = GameManager::Instance();
    SessionManager* sessions = SessionManager::Instance();
    DataManager* catalogue = DataManager::Instance();
    auto& player = *sessions->PlayerSession;
    const std::string levelId = manager->CurrentBoardKey;
    data::Level* level = catalogue->GetLevel(levelId);
    data::Pack* pack = level->Pack;
    data::Cluster* cluster = pack ? pack->Cluster : nullptr;
    const int moves = manager->LevelState.Moves;

    data::LevelCompleteData result;
    auto* scores = spectrel::scores::AverageScoresManager::Instance();
    result.AverageMoves = scores ? scores->GetAverageScoreForLevel(levelId) : -1;

    // These readings must come before CompleteLevel; taken after it, a pack finished by this solve
    // would look as if it had been complete already.
    const bool packWasComplete = pack && sessions->IsPackComplete(*pack);
    const bool clusterWasNormalComplete = cluster && sessions->IsClusterNormalComplete(*cluster);
    result.PreviousXp = player.Xp;
    const int playedBefore = sessions->GetPlayedLevelCount();

    result.XpWon = sessions->CompleteLevel(*level, moves);

    result.CurrentXp = player.Xp;
    const int playedAfter = sessions->GetPlayedLevelCount();

    if (pack && !packWasComplete && sessions->IsPackComplete(*pack)) result.PackJustCompleted = pack;
    // A cluster counts when the XP crosses its requirement: with 100 required, going from 90 to
    // 110 unlocks it, and from 100 to 110 does not. If several are crossed at once, the last in
    // catalogue order is kept.
    for (const auto& candidate : catalogue->GetClusters())
        if (result.PreviousXp < candidate->XpRequired && result.CurrentXp >= candidate->XpRequired)
            result.ClusterJustUnlocked = candidate.get();
    if (cluster && !clusterWasNormalComplete && sessions->IsClusterNormalComplete(*cluster) &&
        DataManager::HasAnyBossPacks(*cluster))
        result.ClusterBossJustUnlocked = cluster;

    const int total = catalogue->GetTotalLevelCount();
    engine::Log::Info("total=" + std::to_string(total));
    engine::Log::Info("prev=" + std::to_string(playedBefore));
    engine::Log::Info("curr=" + std::to_string(playedAfter));

    result.DidBeatAverageMoves = catalogue->DidBeatAverageScore(*level, moves);
    result.DidGetPerfectMoves = DataManager::DidGetPerfectScore(*level, moves);
    const int dailyXp = DataManager::GetXpRequiredForDailyPuzzle();
    result.DidJustUnlockDailyPuzzles = result.PreviousXp < dailyXp && result.CurrentXp >= dailyXp;
    // True only for the solve that reaches the total: with 200 levels, 199 to 200 counts, while a
    // replay at 200 to 200 does not.
    result.DidJustCompleteAllLevels = playedBefore < total && playedAfter >= total;

    result.Level = level;
    result.Board = manager->CurrentBoard;
    result.Moves = moves;
    return result;
}

} // namespace vantor::game
