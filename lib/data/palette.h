#pragma once
// The four corner colours of a board gradient.
#include "engine/core/math.h"

namespace spectrel::data {

struct Palette {
    engine::Color Color1{1, 0, 0, 1}; // top-left
    engine::Color Color2{1, 0, 0, 1}; // top-right
    engine::Color Color3{1, 0, 0, 1}; // bottom-left
    engine::Color Color4{1, 0, 0, 1}; // bottom-right

    bool operator==(const Palette&) const = default;
};

} // namespace spectrel::data
