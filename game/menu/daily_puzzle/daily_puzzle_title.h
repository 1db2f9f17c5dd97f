#pragma once
// The daily title ceremony: the radial turns while its timeline runs, then Next or Skip.
#include "engine/routine/routine.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class Node;
} // namespace engine

namespace vantor::menu::daily {

// Runs its routine timeline while shown; the radial turns every frame.
class DailyPuzzleTitle : public spectrel::ui::BaseScreen {
public:
    engine::Image* Radial = nullptr;
    engine::Label* Text = nullptr;
    engine::CanvasGroup* TextFader = nullptr;
    engine::Button* NextButton = nullptr;
    engine::CanvasGroup* NextFader = nullptr;
    engine::Button* SkipButton = nullptr;
    engine::CanvasGroup* SkipFader = nullptr;

    void Show() override;
    void OnStart();
    void OnSkip();
    static DailyPuzzleTitle* Build(engine::Node* parent);

protected:
    void Update() override;

private:
    engine::Routine timeline();
    engine::RoutineHandle running;
};

} // namespace vantor::menu::daily
