#pragma once
// Small builders for the interface trees made in code: stretched panels, styled images, labels
// and buttons. Elements get a ManagedColor so a theme change recolours them.
#include <string>

#include "engine/core/math.h"
#include "engine/ui/label.h"
#include "lib/ui/style_manager.h"

namespace engine {
class Node;
class RectTransform;
class CanvasGroup;
class Image;
class Button;
} // namespace engine

namespace spectrel::ui {

class UiFactory {
public:
    // The smallest side of a tappable element, in canvas units: 44 points (a fingertip) in a window
    // 720 pixels high, the lowest landscape window, where the 1920-unit canvas is smallest.
    static constexpr float TapSize = 120;

    // The node's RectTransform, added when missing.
    static engine::RectTransform* Rect(engine::Node* node);
    // A node filling its parent.
    static engine::Node* Stretch(const std::string& name, engine::Node* parent);
    // A see-through node filling its parent that swallows every touch while active; made inactive.
    static engine::Node* Blocker(const std::string& name, engine::Node* parent);
    // A node of a fixed size placed at `anchor` of its parent (pivot the same point) and moved by `offset`.
    static engine::Node* Anchored(const std::string& name, engine::Node* parent, engine::Vector2 anchor,
                                  engine::Vector2 size, engine::Vector2 offset = {0, 0});
    // Moves the node's anchors to `anchor` of its parent (its pivot stays) and puts it at `position` from there.
    static void Place(engine::Node* node, engine::Vector2 anchor, engine::Vector2 position);
    static engine::CanvasGroup* Group(engine::Node* node);
    static engine::Image* AddImage(engine::Node* node, ManagedColorKey key);
    static engine::Label* AddLabel(engine::Node* node, ManagedColorKey key, float fontSize,
                                   engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
    // The button component every tappable element uses: it clicks (through the sound switches).
    static engine::Button* MakeButton(engine::Node* node);
    // A pill-shaped button whose caption shows the localised text of `textKey` in upper case.
    static engine::Button* AddButton(const std::string& name, engine::Node* parent, engine::Vector2 size,
                                     ManagedColorKey fill, ManagedColorKey caption, const std::string& textKey);
    // Back: a quiet chevron on a transparent touch area 160 units square, in every language alike.
    static engine::Button* AddBackChevron(const std::string& name, engine::Node* parent);
    // A popup's card: the background colour with soft round corners and, with `accent`, a thin accent
    // line along its top, inside the corners. Returns the card's image.
    static engine::Image* AddCard(engine::Node* card, bool accent = true);
    static constexpr float CardCornerRadius = 44;
    // Colours the element now when a StyleManager exists.
    static void Style(engine::Node* node, ManagedColorKey key);
};

} // namespace spectrel::ui
