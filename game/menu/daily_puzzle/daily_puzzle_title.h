#pragma once
// The daily title ceremony: the radial turns while its timeline runs, then Next or Skip.
#include "engine/routine/routine.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Node;
} // namespace engine

namespace vantor::menu::daily {

// Runs its routine timeline while shown; the radial turns every frame.
class DailyPuzzleTitle : public spectrel::ui::BaseScreen {
public:
    void Show() override;
    void OnStart();
    void OnSkip();
    // The opening holds the input (the back key's too) until Next or Skip is there to press.
    bool IsBusy() const override;
    bool HandleBack() override { return IsBusy(); }
    // A hush while the radial opens, then the daily menus' track fading in with the text.
    spectrel::ui::ScreenMusic Music() const override { return score; }
    // Makes every widget below; none is ever missing afterwards.
    static DailyPuzzleTitle* Build(engine::Node* parent);

protected:
    void Update() override;

private:
    engine::Image* Radial = nullptr;
    engine::CanvasGroup* TextFader = nullptr;
    engine::Button* NextButton = nullptr;
    engine::CanvasGroup* NextFader = nullptr;
    engine::Button* SkipButton = nullptr;
    engine::CanvasGroup* SkipFader = nullptr;

    engine::Routine timeline();
    engine::RoutineHandle running;
    spectrel::ui::ScreenMusic score;
};

} // namespace vantor::menu::daily
