#pragma once
// Pieces the daily screens share: the daily menus, the bottom buttons, the next button's pulse
// and the radial of the ceremonies.
#include <string>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "lib/ui/style_manager.h"

namespace engine {
class Button;
class CanvasGroup;
class Component;
class Image;
class Node;
} // namespace engine
namespace spectrel::ui {
class PulseButton;
}

namespace vantor::menu::daily {

class DailyPuzzleMenuMananger;

DailyPuzzleMenuMananger* Menu();
engine::Button* AddBottomButton(const std::string& name, engine::Node* parent, engine::Vector2 size, float y,
                                spectrel::ui::ManagedColorKey fill, spectrel::ui::ManagedColorKey caption, const std::string& key,
                                float x = 0);
// Still until asked: the pulse starts when the screen has something to go on to.
spectrel::ui::PulseButton* AddNextPulse(engine::Button* button);
void SetShown(engine::Node* node, bool shown);
// The radial of the ceremonies: grows from a tenth of its size and turns slowly.
engine::Image* AddRadial(engine::Node* root);
// The opening of the radial ceremonies: the music fades, the radial grows from a tenth of its size
// and the gong sounds; the next button waits, hidden.
engine::Routine OpenRadial(engine::Component* owner, engine::Image* radial, engine::Button* next, engine::CanvasGroup* nextFader);

} // namespace vantor::menu::daily
