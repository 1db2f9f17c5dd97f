#pragma once
// The first screen of a player's start: the animated title boards, the play button and, from the
// experience daily puzzles need, the daily button.
#include <functional>

#include "engine/routine/routine.h"
#include "engine/tween/sequence.h"
#include "lib/ui/base_screen.h"
#include "lib/ui/style_manager.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class Node;
} // namespace engine

namespace vantor::menu {

class TitleAnimation;

class TitleScreen : public spectrel::ui::BaseScreen {
public:
    static constexpr float TitleMusicStartTime = 6.3f;

    void Init(bool justUnlockedDailyPuzzle);
    engine::Routine WaitForAnimationToLoad();
    void UpdateDailyButtonColor();
    void OnPlay();
    void OnDaily();
    // Back on the title asks before the game closes.
    bool HandleBack() override;
    // "titleBoards": the backdrop's boards lit now; "daily"."titleButton": the daily button as shown.
    void Describe(nlohmann::ordered_json& dump) const override;
    // The title's track, once its board animation has loaded to follow it.
    spectrel::ui::ScreenMusic Music() const override;

    // What the title's buttons ask for; the menus wire them when the scene is built.
    std::function<void()> PlayAction, DailyAction, OptionsAction, QuitAction;

    // Makes every widget below; none is ever missing afterwards.
    static TitleScreen* Build(engine::Node* parent);

protected:
    void Update() override;

private:
    spectrel::ui::ManagedColorKey DailyButtonColor = spectrel::ui::ManagedColorKey::Fg;
    engine::Button* PlayButton = nullptr;
    engine::Button* DailyButton = nullptr;
    engine::Image* DailyButtonImage = nullptr;
    engine::Label* StartButtonText = nullptr;
    menu::TitleAnimation* TitleAnimation = nullptr;
    engine::CanvasGroup* DailyPuzzleButtonFader = nullptr;
    engine::Sequence DailyPuzzlePulse;
    float NextCheckTime = 0;

    bool firstView = true;
    bool animationLoaded = false;
    bool justUnlockedDailyPuzzle = false;
};

} // namespace vantor::menu
