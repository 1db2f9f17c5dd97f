#pragma once
// Texts of the later screens (daily, options, end): the localised text of a key, its upper case,
// and a fitted label that shows a key's text.
#include <string>

#include "engine/core/math.h"
#include "engine/ui/label.h"
#include "lib/ui/style_manager.h"

namespace engine {
class Node;
}

namespace vantor::menu {

// The key itself when no localisation is loaded.
std::string LocalText(const std::string& key);
// Upper case of the ASCII letters; other scripts have no case to change.
std::string UpperText(std::string text);
// A label of a fixed size placed like UiFactory::Anchored, wrapping and shrinking its font (as far as
// the type scale's Shrink) to fit,
// taking no touches; with a key it shows that key's localised text.
engine::Label* AddFittedText(engine::Node* parent, const std::string& name, engine::Vector2 anchor, engine::Vector2 size,
                             engine::Vector2 offset, float fontSize, spectrel::ui::ManagedColorKey colour,
                             const std::string& key = "", engine::TextAnchor align = engine::TextAnchor::MiddleCenter);

} // namespace vantor::menu
