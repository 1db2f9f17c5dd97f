#pragma once
// Owns the menu screens, the cover-and-reveal fade between them and the shared input blocker.
// The game derives from it to reach its own menus, application and first-screen choice.
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "lib/ui/base_screen.h"

namespace engine {
class CanvasGroup;
class Node;
} // namespace engine

namespace spectrel::ui {

class BaseScreen;
class MenuHeader;
class PopupManager;

class ScreenManager : public engine::SingletonComponent<ScreenManager> {
public:
    using Action = std::function<void()>;

    ui::PopupManager* PopupManager = nullptr;
    ui::MenuHeader* MenuHeader = nullptr;
    engine::Node* ScreensContainer = nullptr;
    engine::CanvasGroup* ScreenTransitioner = nullptr; // full-screen cover used between screens
    BaseScreen* OptionsScreen = nullptr;
    engine::Node* InputBlocker = nullptr; // menus switch it on while they animate
    std::vector<BaseScreen*> AllScreens;

    static constexpr float screenTransitionTimeOut = 0.3f;
    static constexpr engine::Ease screenTrantistionOutEase = engine::Ease::OutSine;
    static constexpr float screenTransitionTimeIn = 0.8f;
    static constexpr engine::Ease screenTrantistionInEase = engine::Ease::InSine;

    void Init();
    void Launch();
    // Covers the screen, runs midPointAction while it is fully covered, reveals, then runs
    // endpointAction (when given). Returns at once. One asked for while another runs follows it.
    void Transition(Action midPointAction, Action endpointAction = nullptr);
    engine::Routine WaitForTransitionOut();
    engine::Routine WaitForTransitionIn();
    void ShowScreen(BaseScreen* screenToShow);
    void HideScreens();
    // The showing screens, the one drawn on top first (later in the tree draws over earlier).
    std::vector<BaseScreen*> ShowingTopmostFirst() const;
    // The header's back button: the topmost showing screen's OnBack, when it has one.
    void BackFromTopmostScreen();
    // The back key, once the game runs: swallowed while the input is blocked; else the current
    // popup, the options, the showing screens topmost first, then the header's back button, and
    // the first that answers takes it.
    void HandleBack();

    // True while a transition runs; the cover itself takes the touches then.
    bool IsTransitioning() const { return transitioning; }
    // What the back key asks: the shared blocker is on or a transition runs.
    bool IsInputBlocked() const;
    // True while a screen change or an animation holds the input (the player's taps would be lost):
    // the input is blocked or a showing screen is busy.
    bool IsBusy() const;

    // The music the screens ask for now: the topmost showing screen that says anything but Keep,
    // and that screen (none: every showing screen keeps what plays).
    std::pair<const BaseScreen*, ScreenMusic> WantedMusic() const;
    // Plays what the screens ask for when it changed since the last call; runs every frame.
    void FollowScreenMusic();

protected:
    void OnAwake() override;
    void Update() override { FollowScreenMusic(); }

    // The game's hooks. Without an application the menu scene was started on its own.
    virtual bool HasApplication() const { return true; }
    virtual void LoadBootstrapScene();
    virtual void InitMenus() {}
    virtual void LaunchFirstScreen() {}

private:
    engine::Tween FadeTransitioner(float to, float duration, engine::Ease ease);
    void SetCoverTakesTouches(bool takes);

    void StartTransition(Action midPointAction, Action endpointAction);

    engine::Tween transitionFade;
    std::pair<const BaseScreen*, ScreenMusic> musicFollowed{nullptr, ScreenMusic::Keep()};
    bool transitioning = false;
    std::deque<std::pair<Action, Action>> pendingTransitions;
};

} // namespace spectrel::ui
