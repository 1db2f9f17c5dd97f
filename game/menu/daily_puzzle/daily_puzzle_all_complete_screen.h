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
    engine::Image* Radial = nullptr;
    engine::Button* NextButton = nullptr;
    engine::CanvasGroup* NextFader = nullptr;

    void Show() override;
    void OnClickNext();
    static DailyPuzzleAllCompleteScreen* Build(engine::Node* parent);

protected:
    void Update() override;

private:
    engine::Routine timeline();
    engine::RoutineHandle running;
};

} // namespace vantor::menu::daily
