#pragma once
// Small helpers of the game's screens: white pictures drawn in code (tinted by the image colour),
// a heart for experience points and a disc for fingertips and dots, and fades of labels.
#include <memory>

#include "engine/tween/tween.h"

namespace engine {
class Label;
class Sprite;
} // namespace engine

namespace vantor::menu {

std::shared_ptr<engine::Sprite> HeartSprite();
std::shared_ptr<engine::Sprite> DiscSprite();

// Fades a label's colour alpha.
engine::Tween FadeLabel(engine::Label* label, float to, float duration);

} // namespace vantor::menu
