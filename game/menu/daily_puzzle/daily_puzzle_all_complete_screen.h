#pragma once
// The three daily puzzles solved: the radial ceremony again.
#include "engine/routine/routine.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Node;
} // namespace engine

namespace vantor::menu::daily {

class DailyPuzzleAllCompleteScreen : public spectrel::ui::BaseScreen {
public:
    void Show() override;
    void OnClickNext();
    // The ceremony holds the input (the back key's too) until Next is there to press.
    bool IsBusy() const override;
    bool HandleBack() override { return IsBusy(); }
    // The ceremony's hush; the title's music follows it.
    spectrel::ui::ScreenMusic Music() const override { return spectrel::ui::ScreenMusic::Hush(15); }
    // Makes every widget below; none is ever missing afterwards.
    static DailyPuzzleAllCompleteScreen* Build(engine::Node* parent);

protected:
    void Update() override;

private:
    engine::Image* Radial = nullptr;
    engine::Button* NextButton = nullptr;
    engine::CanvasGroup* NextFader = nullptr;

    engine::Routine timeline();
    engine::RoutineHandle running;
};

} // namespace vantor::menu::daily
