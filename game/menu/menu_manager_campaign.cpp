/*
 * Carries the player through the campaign: the pack map, a pack's opening, its level list, the
 * game and whatever follows a finished level. An entry point settles what to show, then either
 * starts a coroutine or hands Transition a callback, so that content is swapped while the
 * transition covers it. The coroutines that swap screens hold an input token for as long as
 * touches must wait. After a level, LevelCompleteData passes by value from the level-complete
 * screen through ClickLevelCompleteNext and ContinueLevelCompleteNext, its fields choosing the
 * next screen. The session's LastVisitedCluster, written on entering a level list, decides where
 * the map opens later.
 */
#include "game/menu/menu_manager.h"

#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "game/data/cluster.h"
#include "game/data/data_manager.h"
#include "game/game/main_game_helper.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/end/all_levels_complete.h"
#include "game/menu/end/all_levels_complete_popup.h"
#include "game/menu/game_screen/game_screen.h"
#include "game/menu/level_complete/level_complete_screen.h"
#include "game/menu/level_select/level_select_screen.h"
#include "game/menu/level_select/pack_open_screen.h"
#include "game/menu/map/cluster_unlocked_screen.h"
#include "game/menu/map/pack_select_screen.h"
#include "game/menu/menu_manager_parts.h"
#include "game/menu/title/title_screen.h"
#include "game/session/session_manager.h"
#include "lib/game/board_cache.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/screen_manager.h"

namespace vantor::menu {

using engine::Log;
using engine::Routine;
using spectrel::game::BoardCache;

// Opens the map at the first pack of the cluster visited last. If a link in the chain is absent
// (no data, no session, no visited cluster, an unknown or empty cluster), null goes on to the
// overload below, which accepts it.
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
    MenuHeader()->UpdateXp();
    StartRoutine(doShowPackSelect(packToShow, nullptr));
}

// Only a finished pack or an unlocked cluster leads to the animated route; a revealed boss is
// played there too, but does not choose that route by itself.
void MenuManager::ShowPackSelect(data::LevelCompleteData levelCompleteData)
{
    if (levelCompleteData.PackJustCompleted || levelCompleteData.ClusterJustUnlocked) {
        StartRoutine(doShowPackSelectWithUnlockAnimation(levelCompleteData));
        return;
    }
    ShowPackSelect();
}

// Shared by the plain and the animated way to the map. onInit runs after Init but before the
// transition in, so what it prepares is in place when the map becomes visible. With releaseInput
// false the coroutine ends without calling Ready, and the caller must hold input itself and finish
// the job.
Routine MenuManager::doShowPackSelect(data::Pack* packToShow, std::function<void()> onInit, bool releaseInput)
{
    spectrel::ui::InputBlock::Token hold = BlockInput();
    ScreenVisit("PackSelect", packToShow ? packToShow->Id : std::string());
    auto* screens = ScreenManager();
    // The old screen has to be covered before its content is torn down below, or the player would
    // watch it vanish.
    co_await screens->WaitForTransitionOut();
    screens->ShowScreen(PackSelect);
    LevelSelect->DestroyContent();
    BoardCache::Instance()->ShowAll(false);
    ResetBoardContainer();
    MenuHeader()->Show(true, true, true, 0.5f);
    PackSelect->Init(packToShow);
    if (onInit) onInit();
    co_await screens->WaitForTransitionIn();
    if (!releaseInput) co_return;
    // Released by hand, so that Ready runs after this hold is gone.
    hold.Release();
    PackSelect->Ready();
}

// Shows the map, then plays in order the finished pack, the boss and the scroll to a cluster. For
// a pack that ends its cluster with nothing unlocked, completed is set and target starts null, so
// the scroll goes to the next incomplete unlocked cluster, and Ready follows.
Routine MenuManager::doShowPackSelectWithUnlockAnimation(data::LevelCompleteData data)
{
    data::Pack* completed = data.PackJustCompleted;
    data::Cluster* unlocked = data.ClusterJustUnlocked;
    data::Cluster* boss = data.ClusterBossJustUnlocked;
    // Stays null when no cluster was unlocked; the completed-pack step may then fill it. autoOpen
    // is fixed from unlocked alone, so a target found later is scrolled to but not opened.
    data::Cluster* target = unlocked;
    const bool autoOpen = unlocked != nullptr;
    // Taken before the map's coroutine, whose own token ends with it: the two overlap, so no touch
    // gets in between the transition and the animations.
    spectrel::ui::InputBlock::Token hold = BlockInput();
    // The pointers are copied into the callback, which runs inside doShowPackSelect between Init
    // and the transition in. The final false leaves Ready to this coroutine.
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

// A null pack is ignored. The pack is captured as a bare pointer, so it must still exist when the
// transition runs the callback.
void MenuManager::ShowPackOpen(data::Pack* pack)
{
    if (!pack) return;
    ScreenVisit("PackOpen", pack->Id);
    MenuHeader()->Hide();
    ScreenManager()->Transition([this, pack] {
        PackSelect->DestroyContent();
        ScreenManager()->ShowScreen(PackOpenScreen);
        PackOpenScreen->Init(pack);
    });
}

// A player without experience goes straight into the first level. A tutorial pack opens its level
// list at once; for other packs the list is opened by the callback given to the review request.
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

// Without a level given, picks the one visited last in this pack, or else the pack's first. A
// level that is passed in is used as it is, without a check that it belongs to the pack.
void MenuManager::ShowLevelSelect(data::Pack* pack, data::Level* levelToShow, bool scrollToNextIncomplete)
{
    if (!pack) return;
    RefreshFromCloud();
    MenuHeader()->UpdateXp();
    auto* sessions = Sessions();
    auto* catalogue = Catalogue();
    if (!levelToShow) {
        if (auto last = sessions ? sessions->GetLastVistedLevelPerPack(pack->Id) : std::nullopt; last && catalogue)
            levelToShow = catalogue->GetLevel(*last);
        // A remembered level that now sits in another pack is dropped, so the first-level fallback
        // applies. An empty pack leaves the level null.
        if (levelToShow && levelToShow->Pack != pack) levelToShow = nullptr;
        if (!levelToShow && !pack->Levels.empty()) levelToShow = &pack->Levels.front();
    }
    // Stored before the list opens, because ShowPackSelect without arguments reads it to bring the
    // map back to this cluster.
    if (sessions && sessions->PlayerSession) {
        sessions->PlayerSession->LastVisitedCluster = pack->ClusterId;
        sessions->Save(true);
    }
    StartRoutine(doShowLevelSelect(pack, levelToShow, scrollToNextIncomplete));
}

// Boards stay hidden from the start until Init has finished building the list, so none shows over
// the map or a half-built list. The input token lives to the end of the coroutine and so covers
// the optional scroll as well.
Routine MenuManager::doShowLevelSelect(data::Pack* pack, data::Level* levelToShow, bool scrollToNextIncomplete)
{
    spectrel::ui::InputBlock::Token hold = BlockInput();
    ScreenVisit("LevelSelect", levelToShow ? levelToShow->Id : std::string());
    BoardCache::Instance()->ShowAll(false);
    auto* screens = ScreenManager();
    co_await screens->WaitForTransitionOut();
    PackSelect->DestroyContent();
    PackSelect->Hide();
    screens->ShowScreen(LevelSelect);
    LevelSelect->ShowUI();
    MenuHeader()->Show(true, true, true, 0.5f);
    co_await LevelSelect->Init(pack, levelToShow);
    BoardCache::Instance()->ShowAll(true);
    co_await engine::Wait::EndOfFrame();
    co_await screens->WaitForTransitionIn();
    if (scrollToNextIncomplete) {
        co_await engine::Wait::Seconds(0.3f);
        co_await LevelSelect->ScrollToNextIncompleteLevel();
    }
}

void MenuManager::ShowGameScreenImmediate(data::Level* level, float predelay)
{
    StartRoutine(DoShowGameScreenImmediate(level, predelay));
}

// Enters a level without a transition out: the cover is set opaque at once, and the level list is
// built behind it before the game screen takes over. The level must not be null, since its pack is
// read here before ShowGameScreen makes its own check.
Routine MenuManager::DoShowGameScreenImmediate(data::Level* level, float predelay)
{
    Log::Info("ShowGameScreenImmediate");
    spectrel::ui::InputBlock::Token hold = BlockInput();
    auto* screens = ScreenManager();
    screens->ScreenTransitioner->alpha = 1;
    screens->ShowScreen(LevelSelect);
    LevelSelect->DestroyContent();
    co_await engine::Wait::NextFrame();
    BoardCache::Instance()->ShowAll(true);
    co_await LevelSelect->Init(level->Pack, level);
    co_await engine::Wait::NextFrame();
    GameScreenOptions options;
    options.DoZoomIn = false;
    options.WaitBeforeShuffling = predelay;
    ShowGameScreen(level, options);
    co_await screens->WaitForTransitionIn();
}

// Swaps screens at once, with no transition of its own; a caller that wants the change covered
// must see to it, as DoShowGameScreenImmediate does.
void MenuManager::ShowGameScreen(data::Level* level, GameScreenOptions options)
{
    if (!level) return;
    ScreenVisit("GameScreen", level->Id);
    MenuHeader()->Hide();
    ScreenManager()->ShowScreen(GameScreenControl);
    ResetBoardContainer();
    MainGameHelper->PlayLevel(level, options);
}

void MenuManager::ShowLevelComplete(data::LevelCompleteData levelCompleteData)
{
    ScreenManager()->Transition([this, levelCompleteData] {
        ScreenManager()->ShowScreen(levelCompleteScreen);
        MenuHeader()->Hide();
        levelCompleteScreen->Init(levelCompleteData);
    });
}

// A daily unlock comes first, and the campaign route then continues from one of its two callbacks.
// The end sequence is taken only when no daily unlock came with the last level; otherwise the
// ordinary route is followed.
void MenuManager::ClickLevelCompleteNext(data::LevelCompleteData levelCompleteData)
{
    if (levelCompleteData.DidJustUnlockDailyPuzzles) {
        if (levelCompleteData.ClusterJustUnlocked)
            Log::Warning("ATTN: Unlocking daily puzzle shouldn't have same xp required as unlocking any cluster!");
        // The daily menu runs its own fade around the unlocked screen; a second one around it would
        // only darken the screen twice.
        if (auto* daily = daily::DailyPuzzleMenuMananger::Instance()) {
            // The first callback leads to the title screen, the second resumes the route this
            // click would have taken without the unlock.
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

// An unlocked cluster outranks a finished pack. After a tutorial level the map opens the cluster
// by itself; after other levels a screen lets the player choose. With neither, the level list
// returns and scrolls on to the next incomplete level.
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
    MenuHeader()->Hide();
    ScreenManager()->Transition([this, levelCompleteData] {
        BoardCache::Instance()->ShowAll(false);
        ScreenManager()->ShowScreen(ClusterUnlockedScreen);
        ClusterUnlockedScreen->Init(levelCompleteData);
    });
}

// The player declines the new cluster. Clearing it in this copy makes the map play the pack's
// completion and end in Ready instead of opening the cluster. Without a finished pack there is
// nothing to play, so the level list returns.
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

// A cluster still drawn as locked may already have its requirement met, for instance after the
// player declined it; a tap then plays the opening.
void MenuManager::ClickLockedCluster(data::Cluster* cluster)
{
    auto* sessions = Sessions();
    if (!cluster || !sessions) return;
    if (sessions->IsClusterRequirementMet(*cluster))
        StartRoutine(ShowClusterUnlockedCutScene(cluster));
    else
        PackSelect->ClickLockedCluster(cluster);
}

// Played both after the map's unlock animations and on a tap. It does not bring up the map, which
// must already be showing.
Routine MenuManager::ShowClusterUnlockedCutScene(data::Cluster* cluster)
{
    ScreenVisit("ClusterUnlocked", cluster ? cluster->Id : std::string());
    co_await PackSelect->ShowClusterOpenAnimation(cluster);
}

void MenuManager::ShowEndSequence()
{
    MenuHeader()->Hide();
    ScreenManager()->Transition([this] {
        BoardCache::Instance()->ShowAll(false);
        ScreenManager()->ShowScreen(AllLevelsCompleteScreen);
        AllLevelsCompleteScreen->Init();
    });
}

void MenuManager::EndSequenceShowPopup()
{
    ScreenManager()->ShowScreen(AllLevelsCompletePopup);
}

void MenuManager::EndSequenceContinue() { ShowTitleScreen(false, true); }

// The session is reset first, so that the title screen's next step starts from the fresh one.
void MenuManager::EndSequenceRestart()
{
    if (auto* sessions = Sessions()) sessions->ResetPlayerSession();
    ClickTitleScreenNext();
}

} // namespace vantor::menu
