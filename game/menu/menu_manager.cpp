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
#include "game/menu/game_screen/game_screen.h"
#include "game/menu/level_complete/level_complete_screen.h"
#include "game/menu/level_select/level_board.h"
#include "game/menu/level_select/level_select_screen.h"
#include "game/menu/level_select/pack_open_screen.h"
#include "game/menu/map/cluster_unlocked_screen.h"
#include "game/menu/map/pack_select_screen.h"
#include "game/menu/options/options_screen.h"
#include "game/menu/title/title_screen.h"
#include "game/session/session_manager.h"
#include "lib/game/board_cache.h"
#include "lib/privacy/analytics_event_base.h"
#include "lib/save/cloud_save_manager.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/screen_manager.h"

namespace vantor::menu {

using engine::Log;
using engine::Routine;
using session::SessionManager;
using spectrel::game::BoardCache;

namespace {

data::DataManager* Catalogue() { return data::DataManager::Instance(); }
SessionManager* Sessions() { return SessionManager::Instance(); }


bool Showing(const spectrel::ui::BaseScreen* screen) { return screen && screen->node()->activeInHierarchy(); }

void ScreenVisit(const std::string& name, const std::string& extra)
{
    spectrel::privacy::AnalyticsEventBase::Instance().ScreenVisit(name, extra);
}

} // namespace

spectrel::ui::ScreenManager* MenuManager::ScreenManager() const { return spectrel::ui::ScreenManager::Instance(); }

spectrel::ui::MenuHeader* MenuManager::MenuHeader() const
{
    auto* screens = ScreenManager();
    return screens ? screens->MenuHeader : nullptr;
}

engine::Node* MenuManager::InputBlocker() const
{
    auto* screens = ScreenManager();
    return screens ? screens->InputBlocker : nullptr;
}

spectrel::ui::InputBlock::Token MenuManager::BlockInput()
{
    engine::Node* blocker = InputBlocker();
    return blocker ? spectrel::ui::InputBlock::On(blocker)->Hold() : spectrel::ui::InputBlock::Token();
}

void MenuManager::RefreshFromCloud()
{
    if (auto* cloud = spectrel::save::CloudSaveManager::Instance()) cloud->UpdateDataFromCloudIfChanged();
}

void MenuManager::ResetBoardContainer()
{
    // Level select slides the whole container; its boards keep their places on screen when it returns.
    auto* cache = BoardCache::Instance();
    if (!cache || !cache->BoardContainer) return;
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
    PackSelect->DestroyContent();
    PackSelect->Hide();
    if (auto* cache = BoardCache::Instance()) cache->UnregisterAll();
    LevelSelect->DestroyContent();
    WireScreens();
}

void MenuManager::WireScreens()
{
    levelCompleteScreen->ClickNextAction = [this](const data::LevelCompleteData& data) { ClickLevelCompleteNext(data); };
    // The header's back button goes where the screen under it says.
    MenuHeader()->SetBackButtonAction([this] { ScreenManager()->BackFromTopmostScreen(); });
    // Not while the map animates or its cut-scene plays: the map's input is off until they end.
    PackSelect->OnBack = [this] {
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
        if (Sessions()->IsPackOpened(*pack))
            ShowLevelSelect(pack, nullptr, false);
        else
            ShowPackOpen(pack);
    };
    PackSelect->ClusterAction = [this](data::Cluster* cluster) { ClickLockedCluster(cluster); };
    ClusterUnlockedScreen->VisitAction = [this](data::LevelCompleteData data) { ShowPackSelect(data); };
    ClusterUnlockedScreen->IgnoreAction = [this](data::LevelCompleteData data) { ClickClusterUnlockedIgnore(data); };
    LevelSelect->PlayAction = [this](data::Level* level, GameScreenOptions options) { ShowGameScreen(level, options); };
    AllLevelsCompleteScreen->DoneAction = [this] { EndSequenceShowPopup(); };
    AllLevelsCompletePopup->ContinueAction = [this] { EndSequenceContinue(); };
    AllLevelsCompletePopup->RestartAction = [this] { EndSequenceRestart(); };
    if (auto* daily = daily::DailyPuzzleMenuMananger::Instance()) {
        daily->LevelSelect = LevelSelect;
        daily->LeaveAction = [this] { ShowTitleScreen(false, true); };
        for (spectrel::ui::BaseScreen* screen : daily->OwnScreens()) screen->OnBack = [daily] { daily->LeaveDailyPuzzle(); };
    }
    if (auto* backKey = dynamic_cast<application::VantorKeyboardAndAndroidButtonHandler*>(
            spectrel::application::KeyboardAndAndroidButtonHandler::Instance()))
        backKey->AskToQuit = [this] { ShowQuitPopup(); };
}

void MenuManager::Launch()
{
    auto* catalogue = Catalogue();
    auto* sessions = Sessions();
    if (!catalogue || catalogue->GetClusters().empty()) {
        // Broken or missing content: a title with nothing behind it would only look like a blank game.
        nothingPlayable = true;
        Log::Error("Vantor: nothing can be played: the campaign could not be read from \"" +
                   engine::Platform::StreamingAssetsPath() + "\" (gamecontent.zip missing or damaged)");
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
    if (catalogue && sessions && sessions->PlayerSession && sessions->PlayerSession->CurrentLevelInProgress) {
        const std::string& id = *sessions->PlayerSession->CurrentLevelInProgress;
        data::Level* level = catalogue->GetLevel(id);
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
    if (auto* screens = ScreenManager(); screens && screens->ScreenTransitioner) screens->ScreenTransitioner->alpha = 1;
    co_await LoadLevelBoard(level, true);
    GameScreenOptions options;
    options.TransitionIn = true;
    options.WaitBeforeShuffling = 0.5f;
    ShowGameScreen(level, options);
    if (auto* screens = ScreenManager()) co_await screens->WaitForTransitionIn();
}

void MenuManager::ShowTitleScreen(bool justUnlockedDailyPuzzle, bool transitionOutFirst)
{
    RefreshFromCloud();
    ScreenVisit("TitleScreen", "");
    if (auto* header = MenuHeader()) header->Hide();
    auto show = [this, justUnlockedDailyPuzzle] {
        PackSelect->DestroyContent();
        PackSelect->Hide();
        if (auto* shown = ScreenManager()) shown->ShowScreen(TitleScreen);
        // Level select's clearing drops every cached board and the game manager's hold on them.
        LevelSelect->DestroyContent();
        ResetBoardContainer();
        TitleScreen->Init(justUnlockedDailyPuzzle);
    };
    auto* screens = ScreenManager();
    if (transitionOutFirst && screens) {
        screens->Transition(show);
        return;
    }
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
    if (clusters.empty() || clusters.front()->Packs.empty() || clusters.front()->Packs.front().Levels.empty()) co_return;
    data::Pack* pack = &clusters.front()->Packs.front();
    data::Level* level = &pack->Levels.front();
    if (auto* header = MenuHeader()) header->Hide();
    sessions->OpenPack(*pack);
    spectrel::ui::InputBlock::Token hold = BlockInput();
    if (auto* screens = ScreenManager()) co_await screens->WaitForTransitionOut();
    co_await DoShowGameScreenImmediate(level, 3);
}

void MenuManager::ShowPackSelect()
{
    auto* catalogue = Catalogue();
    auto* sessions = Sessions();
    data::Pack* pack = nullptr;
    if (catalogue && sessions && sessions->PlayerSession && sessions->PlayerSession->LastVisitedCluster)
        if (data::Cluster* cluster = catalogue->GetCluster(*sessions->PlayerSession->LastVisitedCluster);
            cluster && !cluster->Packs.empty())
            pack = &cluster->Packs.front();
    ShowPackSelect(pack);
}

void MenuManager::ShowPackSelect(data::Pack* packToShow)
{
    RefreshFromCloud();
    if (auto* header = MenuHeader()) header->UpdateXp();
    StartRoutine(doShowPackSelect(packToShow, nullptr));
}

void MenuManager::ShowPackSelect(data::LevelCompleteData levelCompleteData)
{
    if (levelCompleteData.PackJustCompleted || levelCompleteData.ClusterJustUnlocked) {
        StartRoutine(doShowPackSelectWithUnlockAnimation(levelCompleteData));
        return;
    }
    ShowPackSelect();
}

Routine MenuManager::doShowPackSelect(data::Pack* packToShow, std::function<void()> onInit, bool releaseInput)
{
    spectrel::ui::InputBlock::Token hold = BlockInput();
    ScreenVisit("PackSelect", packToShow ? packToShow->Id : std::string());
    auto* screens = ScreenManager();
    if (screens) co_await screens->WaitForTransitionOut();
    if (screens) screens->ShowScreen(PackSelect);
    LevelSelect->DestroyContent();
    if (auto* cache = BoardCache::Instance()) cache->ShowAll(false);
    ResetBoardContainer();
    if (auto* header = MenuHeader()) {
        header->Show(true, true, true, 0.5f);
    }
    PackSelect->Init(packToShow);
    if (onInit) onInit();
    if (screens) co_await screens->WaitForTransitionIn();
    if (!releaseInput) co_return;
    hold.Release();
    PackSelect->Ready();
}

Routine MenuManager::doShowPackSelectWithUnlockAnimation(data::LevelCompleteData data)
{
    data::Pack* completed = data.PackJustCompleted;
    data::Cluster* unlocked = data.ClusterJustUnlocked;
    data::Cluster* boss = data.ClusterBossJustUnlocked;
    data::Cluster* target = unlocked;
    const bool autoOpen = unlocked != nullptr;
    spectrel::ui::InputBlock::Token hold = BlockInput();
    co_await doShowPackSelect(data.Level ? data.Level->Pack : nullptr,
                              [=, this] { PackSelect->PrepareUnlockAnimations(completed, boss, unlocked); }, false);
    PackSelect->MapInputOff();
    if (completed) {
        // A finished cluster points the player on to the next one still to do; a pack finished
        // inside an unfinished cluster leaves the map where the player is.
        auto* sessions = Sessions();
        // A boss just revealed stays in view until its cluster is complete.
        if (sessions && !target && completed->Cluster && sessions->IsClusterComplete(*completed->Cluster))
            target = sessions->GetNextIncompleteAndUnlockedCluster(completed->Cluster);
        co_await PackSelect->ShowPackCompletedAnimation(completed);
    }
    if (boss) co_await PackSelect->ShowBossRevealAnimation(boss);
    if (target) co_await PackSelect->ScrollToCluster(target);
    hold.Release();
    if (!autoOpen) {
        // Ready, the map's music comes back.
        PackSelect->Ready();
        co_return;
    }
    co_await ShowClusterUnlockedCutScene(unlocked);
}

void MenuManager::ShowPackOpen(data::Pack* pack)
{
    if (!pack) return;
    ScreenVisit("PackOpen", pack->Id);
    if (auto* header = MenuHeader()) header->Hide();
    if (auto* screens = ScreenManager())
        screens->Transition([this, pack] {
            PackSelect->DestroyContent();
            if (auto* s = ScreenManager()) s->ShowScreen(PackOpenScreen);
            PackOpenScreen->Init(pack);
        });
}

void MenuManager::ClickPackOpenNext(data::Pack* pack)
{
    auto* sessions = Sessions();
    if (!pack || !sessions || !sessions->PlayerSession) return;
    if (sessions->PlayerSession->Xp == 0) {
        StartRoutine(ShowFirstLevelImmediately());
    } else if (pack->IsTutorial) {
        ShowLevelSelect(pack, nullptr, false);
    } else {
        RequestStoreReview([this, pack] { ShowLevelSelect(pack, nullptr, false); });
    }
}

void MenuManager::ShowLevelSelect(data::Pack* pack, data::Level* levelToShow, bool scrollToNextIncomplete)
{
    if (!pack) return;
    RefreshFromCloud();
    if (auto* header = MenuHeader()) header->UpdateXp();
    auto* sessions = Sessions();
    auto* catalogue = Catalogue();
    if (!levelToShow) {
        if (auto last = sessions ? sessions->GetLastVistedLevelPerPack(pack->Id) : std::nullopt; last && catalogue)
            levelToShow = catalogue->GetLevel(*last);
        if (levelToShow && levelToShow->Pack != pack) levelToShow = nullptr;
        if (!levelToShow && !pack->Levels.empty()) levelToShow = &pack->Levels.front();
    }
    if (sessions && sessions->PlayerSession) {
        sessions->PlayerSession->LastVisitedCluster = pack->ClusterId;
        sessions->Save(true);
    }
    StartRoutine(doShowLevelSelect(pack, levelToShow, scrollToNextIncomplete));
}

Routine MenuManager::doShowLevelSelect(data::Pack* pack, data::Level* levelToShow, bool scrollToNextIncomplete)
{
    spectrel::ui::InputBlock::Token hold = BlockInput();
    ScreenVisit("LevelSelect", levelToShow ? levelToShow->Id : std::string());
    if (auto* cache = BoardCache::Instance()) cache->ShowAll(false);
    auto* screens = ScreenManager();
    if (screens) co_await screens->WaitForTransitionOut();
    PackSelect->DestroyContent();
    PackSelect->Hide();
    if (screens) screens->ShowScreen(LevelSelect);
    LevelSelect->ShowUI();
    if (auto* header = MenuHeader()) {
        header->Show(true, true, true, 0.5f);
    }
    co_await LevelSelect->Init(pack, levelToShow);
    if (auto* cache = BoardCache::Instance()) cache->ShowAll(true);
    co_await engine::Wait::EndOfFrame();
    if (screens) co_await screens->WaitForTransitionIn();
    if (scrollToNextIncomplete) {
        co_await engine::Wait::Seconds(0.3f);
        co_await LevelSelect->ScrollToNextIncompleteLevel();
    }
}

void MenuManager::ShowGameScreenImmediate(data::Level* level, float predelay)
{
    StartRoutine(DoShowGameScreenImmediate(level, predelay));
}

Routine MenuManager::DoShowGameScreenImmediate(data::Level* level, float predelay)
{
    Log::Info("ShowGameScreenImmediate");
    spectrel::ui::InputBlock::Token hold = BlockInput();
    auto* screens = ScreenManager();
    if (screens && screens->ScreenTransitioner) screens->ScreenTransitioner->alpha = 1;
    if (screens) screens->ShowScreen(LevelSelect);
    LevelSelect->DestroyContent();
    co_await engine::Wait::NextFrame();
    if (auto* cache = BoardCache::Instance()) cache->ShowAll(true);
    co_await LevelSelect->Init(level->Pack, level);
    co_await engine::Wait::NextFrame();
    GameScreenOptions options;
    options.DoZoomIn = false;
    options.WaitBeforeShuffling = predelay;
    ShowGameScreen(level, options);
    if (screens) co_await screens->WaitForTransitionIn();
}

void MenuManager::ShowGameScreen(data::Level* level, GameScreenOptions options)
{
    if (!level) return;
    ScreenVisit("GameScreen", level->Id);
    if (auto* header = MenuHeader()) header->Hide();
    if (auto* screens = ScreenManager()) screens->ShowScreen(GameScreenControl);
    ResetBoardContainer();
    MainGameHelper->PlayLevel(level, options);
}

void MenuManager::ShowLevelComplete(data::LevelCompleteData levelCompleteData)
{
    auto* screens = ScreenManager();
    if (!screens) return;
    screens->Transition([this, levelCompleteData] {
        if (auto* s = ScreenManager()) s->ShowScreen(levelCompleteScreen);
        if (auto* header = MenuHeader()) header->Hide();
        levelCompleteScreen->Init(levelCompleteData);
    });
}

void MenuManager::ClickLevelCompleteNext(data::LevelCompleteData levelCompleteData)
{
    if (levelCompleteData.DidJustUnlockDailyPuzzles) {
        if (levelCompleteData.ClusterJustUnlocked)
            Log::Warning("ATTN: Unlocking daily puzzle shouldn't have same xp required as unlocking any cluster!");
        // The daily menu runs its own fade around the unlocked screen; a second one around it would
        // only darken the screen twice.
        if (auto* daily = daily::DailyPuzzleMenuMananger::Instance()) {
            daily->DoShowDailyPuzzleUnlock([this] { ShowTitleScreen(true, true); },
                                           [this, levelCompleteData] { ContinueLevelCompleteNext(levelCompleteData); });
            return;
        }
    }
    if (levelCompleteData.DidJustCompleteAllLevels && !levelCompleteData.DidJustUnlockDailyPuzzles) {
        ShowEndSequence();
        return;
    }
    ContinueLevelCompleteNext(levelCompleteData);
}

void MenuManager::ContinueLevelCompleteNext(data::LevelCompleteData levelCompleteData)
{
    data::Pack* pack = levelCompleteData.Level ? levelCompleteData.Level->Pack : nullptr;
    if (levelCompleteData.ClusterJustUnlocked) {
        if (pack && !pack->IsTutorial)
            ShowClusterUnlockedScreen(levelCompleteData);
        else
            ShowPackSelect(levelCompleteData);
    } else if (!levelCompleteData.PackJustCompleted) {
        ShowLevelSelect(pack, levelCompleteData.Level, true);
    } else {
        ShowPackSelect(levelCompleteData);
    }
}

void MenuManager::ShowClusterUnlockedScreen(data::LevelCompleteData levelCompleteData)
{
    if (auto* header = MenuHeader()) header->Hide();
    if (auto* screens = ScreenManager())
        screens->Transition([this, levelCompleteData] {
            if (auto* cache = BoardCache::Instance()) cache->ShowAll(false);
            if (auto* s = ScreenManager()) s->ShowScreen(ClusterUnlockedScreen);
            ClusterUnlockedScreen->Init(levelCompleteData);
        });
}

void MenuManager::ClickClusterUnlockedIgnore(data::LevelCompleteData levelCompleteData)
{
    if (levelCompleteData.PackJustCompleted) {
        levelCompleteData.ClusterJustUnlocked = nullptr;
        ShowPackSelect(levelCompleteData);
        return;
    }
    data::Level* level = levelCompleteData.Level;
    if (level) ShowLevelSelect(level->Pack, level, true);
}

void MenuManager::ClickLockedCluster(data::Cluster* cluster)
{
    auto* sessions = Sessions();
    if (!cluster || !sessions) return;
    if (sessions->IsClusterRequirementMet(*cluster))
        StartRoutine(ShowClusterUnlockedCutScene(cluster));
    else
        PackSelect->ClickLockedCluster(cluster);
}

Routine MenuManager::ShowClusterUnlockedCutScene(data::Cluster* cluster)
{
    ScreenVisit("ClusterUnlocked", cluster ? cluster->Id : std::string());
    co_await PackSelect->ShowClusterOpenAnimation(cluster);
}

void MenuManager::ShowEndSequence()
{
    if (auto* header = MenuHeader()) header->Hide();
    auto* screens = ScreenManager();
    if (!screens || !AllLevelsCompleteScreen) {
        ShowTitleScreen(false, true);
        return;
    }
    screens->Transition([this] {
        if (auto* cache = BoardCache::Instance()) cache->ShowAll(false);
        if (auto* s = ScreenManager()) s->ShowScreen(AllLevelsCompleteScreen);
        AllLevelsCompleteScreen->Init();
    });
}

void MenuManager::EndSequenceShowPopup()
{
    if (auto* screens = ScreenManager()) screens->ShowScreen(AllLevelsCompletePopup);
}

void MenuManager::EndSequenceContinue() { ShowTitleScreen(false, true); }

void MenuManager::EndSequenceRestart()
{
    if (auto* sessions = Sessions()) sessions->ResetPlayerSession();
    ClickTitleScreenNext();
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
    if (onComplete) onComplete();
}

bool MenuManager::IsBusy() const
{
    auto* screens = ScreenManager();
    if (!screens) return false;
    if (screens->IsInputBlocked()) return true;
    for (const spectrel::ui::BaseScreen* screen : screens->AllScreens)
        if (Showing(screen) && screen->IsBusy()) return true;
    return false;
}

void MenuManager::ShowQuitPopup()
{
    if (QuitPopup) QuitPopup->Show();
    else engine::Platform::Quit();
}

} // namespace vantor::menu
