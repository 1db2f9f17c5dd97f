#pragma once
// Moves the player between the campaign's screens: decides the next screen from the progress and the
// last level's result, and runs the cover-and-reveal fade around every switch with input blocked.
#include <functional>
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "game/application/vantor_keyboard_and_android_button_handler.h"
#include "game/data/level_complete_data.h"
#include "game/menu/game_screen/game_screen_options.h"
#include "game/menu/i_menu_manager.h"
#include "game/ui/vantor_screen_manager.h"
#include "lib/ui/input_block.h"

namespace engine {
class Node;
}
namespace spectrel::ui {
class MenuHeader;
class ScreenManager;
} // namespace spectrel::ui

namespace vantor::game {
class MainGameHelper;
}

namespace vantor::menu {

class ClusterUnlockedScreen;
class GameScreen;
class LevelCompleteScreen;
class LevelSelectScreen;
class PackOpenScreen;
class PackSelectScreen;
class TitleScreen;
namespace end {
class AllLevelsCompleteScreen;
class AllLevelsCompletePopup;
} // namespace end
namespace options {
class OptionsScreen;
class QuitPopup;
} // namespace options

// Where the platform's in-app review flow is asked for; the desktop has no store and answers at once.
class IStoreReview {
public:
    virtual ~IStoreReview() = default;
    // Calls done(true) when a flow was obtained, done(false) on an error.
    virtual void RequestReviewFlow(std::function<void(bool ok)> done) = 0;
    // Shows the flow; calls done when the store reports it finished.
    virtual void LaunchReviewFlow(std::function<void()> done) = 0;
};

class DesktopStoreReview : public IStoreReview {
public:
    void RequestReviewFlow(std::function<void(bool ok)> done) override { done(false); }
    void LaunchReviewFlow(std::function<void()> done) override { done(); }
};

class MenuManager : public engine::SingletonComponent<MenuManager>,
                    public IMenuManager,
                    public ui::ILaunchMenus {
public:
    using engine::SingletonComponent<MenuManager>::Instance;
    // True once a start found no campaign to play (the run then ends with a failure code).
    static bool NothingPlayable() { return nothingPlayable; }

    menu::TitleScreen* TitleScreen = nullptr;
    LevelCompleteScreen* levelCompleteScreen = nullptr;
    menu::ClusterUnlockedScreen* ClusterUnlockedScreen = nullptr;
    menu::PackOpenScreen* PackOpenScreen = nullptr;
    PackSelectScreen* PackSelect = nullptr;
    LevelSelectScreen* LevelSelect = nullptr;
    menu::GameScreen* GameScreenControl = nullptr;
    game::MainGameHelper* MainGameHelper = nullptr;
    IStoreReview* StoreReview = nullptr; // none: the desktop stand-in
    options::OptionsScreen* OptionsScreen = nullptr;
    options::QuitPopup* QuitPopup = nullptr;
    end::AllLevelsCompleteScreen* AllLevelsCompleteScreen = nullptr;
    end::AllLevelsCompletePopup* AllLevelsCompletePopup = nullptr;
    // A developer's shortcut (--level): start straight in this level instead of the title.
    std::string DeveloperLevelId;

    spectrel::ui::ScreenManager* ScreenManager() const;
    spectrel::ui::MenuHeader* MenuHeader() const;
    engine::Node* InputBlocker() const;

    // ILaunchMenus
    void Init() override;
    void Launch() override;
    void ShowPackSelect() override;
    void ShowLevelSelect(data::Pack* pack, data::Level* levelToShow, bool scrollToNextIncomplete) override;
    void LaunchDailyPuzzle() override;
    void ShowEndSequence() override;

    // IMenuManager
    IGameScreen* GameScreen() override;
    void ShowLevelComplete(data::LevelCompleteData levelCompleteData) override;

    void ShowTitleScreen(bool justUnlockedDailyPuzzle, bool transitionOutFirst);
    void ClickTitleScreenNext();
    engine::Routine ShowFirstLevelImmediately();
    void ShowPackSelect(data::Pack* packToShow);
    void ShowPackSelect(data::LevelCompleteData levelCompleteData);
    void ShowPackOpen(data::Pack* pack);
    void ClickPackOpenNext(data::Pack* pack);
    void ShowGameScreenImmediate(data::Level* level, float predelay);
    engine::Routine DoShowGameScreenImmediate(data::Level* level, float predelay);
    void ShowGameScreen(data::Level* level, GameScreenOptions options);
    void ClickLevelCompleteNext(data::LevelCompleteData levelCompleteData);
    void ContinueLevelCompleteNext(data::LevelCompleteData levelCompleteData);
    void ShowClusterUnlockedScreen(data::LevelCompleteData levelCompleteData);
    void ClickClusterUnlockedIgnore(data::LevelCompleteData levelCompleteData);
    void ClickLockedCluster(data::Cluster* cluster);
    engine::Routine ShowClusterUnlockedCutScene(data::Cluster* cluster);
    void RequestStoreReview(std::function<void()> onComplete);
    void EndSequenceShowPopup();
    void EndSequenceContinue();
    void EndSequenceRestart();
    void ShowQuitPopup();

private:
    // With releaseInput false the caller keeps the blocker and the map's input for what follows.
    engine::Routine doShowPackSelect(data::Pack* packToShow, std::function<void()> onInit, bool releaseInput = true);
    engine::Routine doShowPackSelectWithUnlockAnimation(data::LevelCompleteData levelCompleteData);
    engine::Routine doShowLevelSelect(data::Pack* pack, data::Level* levelToShow, bool scrollToNextIncomplete);
    engine::Routine doRequestStoreReview(std::function<void()> onComplete);
    engine::Routine doShowDeveloperLevel(data::Level* level);
    // The shared blocker, held until the token goes.
    spectrel::ui::InputBlock::Token BlockInput();
    // What the screens ask for, wired once: screens raise intents, the manager decides where they lead.
    void WireScreens();
    void RefreshFromCloud();
    void ResetBoardContainer();

    DesktopStoreReview desktopReview;

private:
    static inline bool nothingPlayable = false;
};

} // namespace vantor::menu
