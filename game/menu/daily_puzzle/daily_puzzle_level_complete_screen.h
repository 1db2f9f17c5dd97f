/*
 * Declares the screen whose Init sets the texts for one puzzle type and starts the private reveal
 * routine, which swaps the old experience value for the new one.
 */
#pragma once
// A daily puzzle solved: the experience heart counts up.
#include "engine/routine/routine.h"
#include "game/game/daily_puzzle_state.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class Image;
class Label;
class Node;
} // namespace engine
namespace spectrel::ui {
class PulseButton;
}

namespace vantor::menu::daily {

class DailyPuzzleLevelCompleteScreen : public spectrel::ui::BaseScreen {
public:
    engine::Label* XpText = nullptr;
    engine::Image* PulseHeart = nullptr;
    engine::Label* Compliment = nullptr;
    engine::Button* NextButton = nullptr;
    spectrel::ui::PulseButton* NextPulse = nullptr;
    // Taken as newXp minus one, not read from storage, so the step shown is one point.
    int oldXp = 0;
    int newXp = 0;
    session::DailyPuzzleType Type = session::DailyPuzzleType::Past;

    void Init(session::DailyPuzzleType type);
    void OnClickNext();
    static DailyPuzzleLevelCompleteScreen* Build(engine::Node* parent);

private:
    engine::Routine reveal();
};

} // namespace vantor::menu::daily
