#pragma once
// The parts of `dump` that say where boards are drawn and what lies under a text, so layout checks can
// see texts that lie over a board.
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {
class Node;
}

namespace vantor::debug {

// Where a node comes in drawing order: its top-level canvas's place among the canvases, then the
// sibling indices down from the root (a smaller key is drawn first).
std::vector<int> DrawOrderKey(const engine::Node* node);

// Whether the text lies on something opaque drawn before it (its button, a card, a popup):
// what is behind that, a board included, does not show through. `window` is in window pixels from the top-left.
bool IsBacked(const engine::Node* textNode, const engine::Rect& window);

// Every board with tiles showing: `x`, `y`, `w`, `h` of the box around its drawn tiles in window pixels
// from the top-left, and `tiles`, how many are showing.
nlohmann::ordered_json BoardsDump();

} // namespace vantor::debug
