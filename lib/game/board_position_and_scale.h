#pragma once
// Where a board's parent container sits on screen and how large it is drawn.
#include "engine/core/math.h"

namespace spectrel::game {

struct BoardPositionAndScale {
    engine::Vector3 Position; // world position of the parent container
    float Scale = 1;          // uniform x and y scale of the parent container
    bool operator==(const BoardPositionAndScale&) const = default;
};

} // namespace spectrel::game
