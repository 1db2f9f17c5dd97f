#pragma once
// Ear-clipping triangulation of a simple polygon given as a point path.
#include <vector>

#include "engine/core/math.h"

namespace spectrel::game {

class EarClipping {
public:
    // Triangle vertex indices into `path`, three per triangle, each triangle counter-clockwise.
    // Either winding order is accepted; collinear and repeated points add no triangles.
    // Fewer than three points, or a polygon without area, gives no triangles.
    static std::vector<int> Triangulate(const std::vector<engine::Vector2>& path);

    // Signed area of the closed path: positive when counter-clockwise.
    static double SignedArea(const std::vector<engine::Vector2>& path);
};

} // namespace spectrel::game
