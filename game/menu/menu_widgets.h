#pragma once
// Small helpers of the game's screens: white pictures drawn in code (tinted by the image colour),
// a heart for experience points and a disc for fingertips and dots, and fades of labels.
#include <memory>

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {
class Camera;
class Label;
class RectTransform;
class Sprite;
} // namespace engine

namespace vantor::menu {

std::shared_ptr<engine::Sprite> HeartSprite();
std::shared_ptr<engine::Sprite> DiscSprite();

// The world rectangle a board must fit to cover an interface rectangle, seen through `camera`
// (none: the main one) when there is no safe area to measure it.
engine::Rect BoardWorldRectOf(engine::RectTransform* rect, engine::Camera* camera = nullptr);
// Fades a label's colour alpha.
engine::Tween FadeLabel(engine::Label* label, float to, float duration);

} // namespace vantor::menu
