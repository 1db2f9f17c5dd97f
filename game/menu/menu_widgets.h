#pragma once
// Small helpers of the game's screens: white pictures drawn in code (tinted by the image colour),
// a heart for experience points, soft discs for fingertips and dots, and fades of labels.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/tween/tween.h"
#include "lib/ui/style_manager.h"

namespace engine {
class Camera;
class Graphic;
class Image;
class Node;
class RectTransform;
class Sprite;
} // namespace engine

namespace vantor::menu {

std::shared_ptr<engine::Sprite> HeartSprite();
// The daily limits' signs: a clock for the time left, two opposite arrows for the swaps left.
std::shared_ptr<engine::Sprite> ClockSprite();
std::shared_ptr<engine::Sprite> MovesSprite();
// Makes a flat image a disc (a pill when its rect is long) with a soft edge.
void MakeRound(engine::Image* image);

// The world rectangle a board must fit to cover an interface rectangle, seen through `camera`
// (none: the main one) when there is no safe area to measure it.
engine::Rect BoardWorldRectOf(engine::RectTransform* rect, engine::Camera* camera = nullptr);
// A disc of `size` at the parent's centre (moved by `offset`) that takes no touches.
engine::Image* AddDisc(engine::Node* parent, const std::string& name, float size, spectrel::ui::ManagedColorKey colour,
                       engine::Vector2 offset = {0, 0});
// A picture over the whole parent that takes no touches.
engine::Image* FullImage(engine::Node* parent, const std::string& name, spectrel::ui::ManagedColorKey key);
// Turns a ceremony's radial a little each frame.
void TurnRadial(engine::Image* radial);
// Fades a label's or an image's colour alpha.
engine::Tween FadeGraphic(engine::Graphic* graphic, float to, float duration);
// Turns a label's or an image's colour into another, alpha included.
engine::Tween TintGraphic(engine::Graphic* graphic, engine::Color to, float duration);

} // namespace vantor::menu
