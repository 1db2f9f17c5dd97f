/*
 * Checks at start-up that the menu scene is complete, connects the screens' callbacks to
 * navigation methods, and picks what the player sees first. Init has to run before Launch, because
 * it aborts on a missing part and later code dereferences those parts without testing them again.
 * Launch then chooses between quitting, a developer's level, the level in progress and the title.
 * After that a tap runs a callback set in WireScreens, which leads back into this manager. The
 * routines that start a level keep an input token in their frame, so input stays blocked while
 * they wait.
 */
#include "game/menu/menu_manager.h"

#include <cstdlib>
#include <memory>

#include "engine/app/game_loop.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/node.h"
#include "engine/ui/canvas_group.h"
#include "game/data/cluster.h"
#include "game/data/data_manager.h"
#include "game/game/main_game_helper.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/end/all_levels_complete.h"
#include "game/menu/end/all_levels_complete_popup.h"
#include "game/menu/game_screen/game_screen.h"
#include "game/menu/level_complete/level_complete_screen.h"
#include "game/menu/level_select/level_board.h"
#include "game/menu/level_select/level_select_screen.h"
#include "game/menu/level_select/pack_open_screen.h"
#include "game/menu/map/cluster_unlocked_screen.h"
#include "game/menu/map/pack_select_screen.h"
#include "game/menu/menu_manager_parts.h"
#include "game/menu/options/options_screen.h"
#include "game/menu/options/quit_popup.h"
#include "game/menu/title/title_screen.h"
#include "game/session/session_manager.h"
#include "lib/game/board_cache.h"
#include "lib/save/cloud_save_manager.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/screen_manager.h"

namespace vantor::menu {

using engine::Log;
using engine::Routine;
using spectrel::game::BoardCache;

spectrel::ui::ScreenManager* MenuManager::ScreenManager() const { return spectrel::ui::ScreenManager::Instance(); }

spectrel::ui::MenuHeader* MenuManager::MenuHeader() const { return ScreenManager()->MenuHeader; }

engine::Node* MenuManager::InputBlocker() const { return ScreenManager()->InputBlocker; }

// The caller has to keep the returned token in a local. In a routine that local lives in the
// coroutine frame, so the block lasts across every co_await and ends with the routine.
spectrel::ui::InputBlock::Token MenuManager::BlockInput() { return spectrel::ui::InputBlock::On(InputBlocker())->Hold(); }

void MenuManager::RefreshFromCloud()
{
    if (auto* cloud = spectrel::save::CloudSaveManager::Instance()) cloud->UpdateDataFromCloudIfChanged();
}

void MenuManager::ResetBoardContainer()
{
    // Level select slides the whole container; its boards keep their places on screen when it returns.
    auto* cache = BoardCache::Instance();
    // Moves the container's offset into its children. With the container at (-300, 0, 0) and a
    // board at (100, 50, 0), the board becomes (-200, 50, 0) and the container returns to zero, so
    // their sum is unchanged.
    const engine::Vector3 offset = cache->BoardContainer->localPosition();
    if (offset.x == 0 && offset.y == 0 && offset.z == 0) return;
    for (const auto& child : cache->BoardContainer->children()) child->SetLocalPosition(child->localPosition() + offset);
    cache->BoardContainer->SetLocalPosition({0, 0, 0});
}

IGameScreen* MenuManager::GameScreen() { return GameScreenControl; }

void MenuManager::Init()
{
    // The menu scene builds every screen; one missing is a fault of the scene, checked here once
    // instead of stepped around at every use.
    const spectrel::ui::BaseScreen* screens[] = {TitleScreen, levelCompleteScreen, ClusterUnlockedScreen,
                                                 PackOpenScreen, PackSelect, LevelSelect, GameScreenControl,
                                                 OptionsScreen, AllLevelsCompleteScreen, AllLevelsCompletePopup};
    for (const spectrel::ui::BaseScreen* screen : screens)
        if (screen == nullptr || MainGameHelper == nullptr) {
            Log::Error("MenuManager: the menu scene was built without all of its screens");
            std::abort();
        }
    // So are the screen manager's parts and the board cache the screens share.
    auto* shown = ScreenManager();
    auto* cache = BoardCache::Instance();
    // BlockInput and ResetBoardContainer dereference these parts without a null test and rely on
    // this check having passed.
    if (!shown || !shown->MenuHeader || !shown->InputBlocker || !shown->ScreenTransitioner || !cache ||
        !cache->BoardContainer || !QuitPopup) {
        Log::Error("MenuManager: the menu scene was built without its screen manager, header, blockers, board cache or quit question");
        std::abort();
    }
    // The map and level select start out empty and no board stays registered, so the first Launch
    // builds on nothing left over. Hiding the map also resets its cut-scene.
    PackSelect->DestroyContent();
    PackSelect->Hide();
    if (auto* cache = BoardCache::Instance()) cache->UnregisterAll();
    LevelSelect->DestroyContent();
    WireScreens();
}

// The callbacks capture this manager by pointer and look up its screen members only when they run.
void MenuManager::WireScreens()
{
    levelCompleteScreen->ClickNextAction = [this](const data::LevelCompleteData& data) { ClickLevelCompleteNext(data); };
    // Not while the map animates or its cut-scene plays: the map's input is off until they end.
    PackSelect->OnBack = [this] {
        // Both tests are needed: IsBusy turns false once the cut-scene waits for its next button,
        // and IsCutsceneActive still keeps back from leaving the map then.
        if (!PackSelect->IsBusy() && !PackSelect->IsCutsceneActive()) ShowTitleScreen(false, true);
    };
    LevelSelect->OnBack = [this] { ShowPackSelect(LevelSelect->Pack); };
    TitleScreen->PlayAction = [this] { ClickTitleScreenNext(); };
    TitleScreen->DailyAction = [this] { LaunchDailyPuzzle(); };
    TitleScreen->OptionsAction = [this] { OptionsScreen->Show(); };
    TitleScreen->QuitAction = [this] { ShowQuitPopup(); };
    OptionsScreen->QuitAction = [this] { ShowQuitPopup(); };
    PackOpenScreen->NextAction = [this](data::Pack* pack) { ClickPackOpenNext(pack); };
    PackSelect->PackAction = [this](data::Pack* pack) {
        // A pack seen for the first time goes through the pack open screen; one already opened
        // leads straight to its levels.
        if (Sessions()->IsPackOpened(*pack))
            ShowLevelSelect(pack, nullptr, false);
        else
            ShowPackOpen(pack);
    };
    PackSelect->ClusterAction = [this](data::Cluster* cluster) { ClickLockedCluster(cluster); };
    // The argument's type picks the overload: level complete data selects the ShowPackSelect that
    // takes a finished level's result, not the one that takes a pack.
    ClusterUnlockedScreen->VisitAction = [this](data::LevelCompleteData data) { ShowPackSelect(data); };
    ClusterUnlockedScreen->IgnoreAction = [this](data::LevelCompleteData data) { ClickClusterUnlockedIgnore(data); };
    LevelSelect->PlayAction = [this](data::Level* level, GameScreenOptions options) { ShowGameScreen(level, options); };
    AllLevelsCompleteScreen->DoneAction = [this] { EndSequenceShowPopup(); };
    AllLevelsCompletePopup->ContinueAction = [this] { EndSequenceContinue(); };
    AllLevelsCompletePopup->RestartAction = [this] { EndSequenceRestart(); };
    // The daily menus are optional, unlike the screens checked in Init. Without them this wiring
    // is skipped and LaunchDailyPuzzle falls back to the title.
    if (auto* daily = daily::DailyPuzzleMenuMananger::Instance()) {
        for (const spectrel::ui::BaseScreen* screen : daily->OwnScreens())
            if (screen == nullptr || daily->GameScreen == nullptr || daily->DailyPuzzleGameHelper == nullptr) {
                Log::Error("MenuManager: the daily menus were built without all of their screens");
                std::abort();
            }
        daily->LevelSelect = LevelSelect;
        daily->LeaveAction = [this] { ShowTitleScreen(false, true); };
        // Not while a daily screen's animation holds its input (a card turning): the key waits too.
        for (spectrel::ui::BaseScreen* screen : daily->OwnScreens())
            screen->OnBack = [daily, screen] {
                if (!screen->IsBusy()) daily->LeaveDailyPuzzle();
            };
    }
    // The cast gives null both when there is no handler and when it is of another type; the quit
    // question is then simply not wired to the key.
    if (auto* backKey = dynamic_cast<application::VantorKeyboardAndAndroidButtonHandler*>(
            spectrel::application::KeyboardAndAndroidButtonHandler::Instance()))
        backKey->AskToQuit = [this] { ShowQuitPopup(); };
}

// The cases are tried in order of priority, and each one that applies returns, so exactly one
// start is made.
void MenuManager::Launch()
{
    auto* catalogue = Catalogue();
    auto* sessions = Sessions();
    if (!catalogue || catalogue->GetClusters().empty()) {
        // Broken or missing content: a title with nothing behind it would only look like a blank game.
        nothingPlayable = true;
        Log::Error("Vantor: nothing can be played: the campaign could not be read from \"" +
                   engine::Platform::StreamingAssetsPath() + "\" (gamecontent.zip missing or damaged)");
        // Returns without showing any screen; the static flag set above is what tells the rest of
        // the program that the run failed.
        if (auto* loop = engine::GameLoop::Current()) loop->RequestQuit();
        return;
    }
    if (!DeveloperLevelId.empty()) {
        data::Level* level = catalogue ? catalogue->GetLevel(DeveloperLevelId) : nullptr;
        if (!level) {
            Log::Error("MenuManager: no level \"" + DeveloperLevelId + "\" in the campaign");
            ShowTitleScreen(false, false);
            return;
        }
        StartRoutine(doShowDeveloperLevel(level));
        return;
    }
    // PlayerSession and CurrentLevelInProgress are tested before the dereference below, since a
    // player may have no level in progress.
    if (catalogue && sessions && sessions->PlayerSession && sessions->PlayerSession->CurrentLevelInProgress) {
        const std::string& id = *sessions->PlayerSession->CurrentLevelInProgress;
        data::Level* level = catalogue->GetLevel(id);
        // Resuming needs both the level in the campaign and its saved state. If either is gone,
        // for instance after a content change, the start falls through to the title.
        if (level && sessions->GetLevelState(id)) {
            StartRoutine(DoShowGameScreenImmediate(level, 0));
            return;
        }
        Log::Warning("MenuManager.Launch: the level in progress \"" + id + "\" is gone or has no saved state");
    }
    ShowTitleScreen(false, false);
}

// Only the one board is built, so the shortcut opens fast; from there the menus are the real ones.
Routine MenuManager::doShowDeveloperLevel(data::Level* level)
{
    spectrel::ui::InputBlock::Token hold = BlockInput();
    // Covers the screen at once instead of fading out, so the board is not seen while it loads;
    // the transition in then uncovers it.
    if (auto* screens = ScreenManager(); screens && screens->ScreenTransitioner) screens->ScreenTransitioner->alpha = 1;
    co_await LoadLevelBoard(level, true);
    GameScreenOptions options;
    options.TransitionIn = true;
    options.WaitBeforeShuffling = 0.5f;
    ShowGameScreen(level, options);
    // Waiting here keeps the token alive until the reveal has finished, not just until the game
    // screen was asked for.
    if (auto* screens = ScreenManager()) co_await screens->WaitForTransitionIn();
}

void MenuManager::ShowTitleScreen(bool justUnlockedDailyPuzzle, bool transitionOutFirst)
{
    RefreshFromCloud();
    ScreenVisit("TitleScreen", "");
    if (auto* header = MenuHeader()) header->Hide();
    // Captures its values by copy, because the transition may run it after this method has
    // returned and its parameters are gone.
    auto show = [this, justUnlockedDailyPuzzle] {
        PackSelect->DestroyContent();
        PackSelect->Hide();
        if (auto* shown = ScreenManager()) shown->ShowScreen(TitleScreen);
        // Level select's clearing drops every cached board and the game manager's hold on them.
        LevelSelect->DestroyContent();
        // Comes after the boards have been dropped, so the container is back at zero for whatever
        // is built next.
        ResetBoardContainer();
        TitleScreen->Init(justUnlockedDailyPuzzle);
    };
    auto* screens = ScreenManager();
    if (transitionOutFirst && screens) {
        screens->Transition(show);
        return;
    }
    // Without a transition nothing else would uncover the screen, so a cover left opaque has to be
    // cleared before the title shows.
    if (screens && screens->ScreenTransitioner) screens->ScreenTransitioner->alpha = 0;
    show();
}

void MenuManager::ClickTitleScreenNext()
{
    auto* sessions = Sessions();
    if (!sessions) return;
    auto clusters = sessions->GetAvailableClusters();
    if (clusters.empty()) {
        Log::Error("MenuManager.ClickTitleScreenNext: no cluster is available");
        return;
    }
    // Only the first available cluster decides. If it is already open the player goes to the map;
    // otherwise it is opened here and its first pack is presented directly, or null if it has no
    // packs.
    data::Cluster* first = clusters.front();
    if (sessions->IsClusterOpened(*first)) {
        ShowPackSelect();
        return;
    }
    sessions->OpenCluster(*first);
    ShowPackOpen(first->Packs.empty() ? nullptr : &first->Packs.front());
}

Routine MenuManager::ShowFirstLevelImmediately()
{
    auto* sessions = Sessions();
    auto clusters = sessions ? sessions->GetAvailableClusters() : std::vector<data::Cluster*>{};
    // The order matters: each container is tested for being empty before front() is called on it,
    // which would be undefined otherwise.
    if (clusters.empty() || clusters.front()->Packs.empty() || clusters.front()->Packs.front().Levels.empty()) co_return;
    data::Pack* pack = &clusters.front()->Packs.front();
    data::Level* level = &pack->Levels.front();
    if (auto* header = MenuHeader()) header->Hide();
    // Marks the pack as opened, since this path skips the pack open screen; a later tap on it on
    // the map then leads to level select.
    sessions->OpenPack(*pack);
    spectrel::ui::InputBlock::Token hold = BlockInput();
    if (auto* screens = ScreenManager()) co_await screens->WaitForTransitionOut();
    // Awaited rather than started separately, so the input token above is held until the game
    // screen routine ends.
    co_await DoShowGameScreenImmediate(level, 3);
}

void MenuManager::LaunchDailyPuzzle()
{
    if (auto* daily = daily::DailyPuzzleMenuMananger::Instance()) {
        daily->Launch();
        return;
    }
    Log::Warning("MenuManager: no daily puzzle menu in this scene; showing the title");
    ShowTitleScreen(false, false);
}

void MenuManager::RequestStoreReview(std::function<void()> onComplete)
{
    Log::Info("MenuManager.request store review checkpoint");
    // Moving the callback into the routine's parameter lets the coroutine frame own it, so it
    // outlives this call.
    StartRoutine(doRequestStoreReview(std::move(onComplete)));
}

Routine MenuManager::doRequestStoreReview(std::function<void()> onComplete)
{
    IStoreReview* review = StoreReview ? StoreReview : &desktopReview;
    // Shared with the store's callbacks, which may come after this routine was stopped.
    struct Answer {
        bool answered = false, ok = false, done = false;
    };
    auto answer = std::make_shared<Answer>();
    review->RequestReviewFlow([answer](bool success) {
        answer->answered = true;
        answer->ok = success;
    });
    // The frame holds `answer`; the waits see it through a plain pointer, because g++ 12 frees a
    // shared_ptr copied into a co_await's temporary too early.
    const Answer* state = answer.get();
    co_await engine::Wait::Until([state] { return state->answered; });
    if (answer->ok) {
        review->LaunchReviewFlow([answer] { answer->done = true; });
        co_await engine::Wait::Until([state] { return state->done; });
    }
    // Reached whether or not a review flow was obtained, so the caller's next step does not depend
    // on the store's success. An empty callback is allowed.
    if (onComplete) onComplete();
}

void MenuManager::ShowQuitPopup()
{
    QuitPopup->Show();
}

} // namespace vantor::menu
