#pragma once
// Re-cuts a board's hit regions as the Voronoi cells of its tile centres, clipped to the board.
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"

namespace spectrel::game {

class Board;

class BoardVoronoiBuilder {
public:
    // Replaces the place colliders under "ColliderContainer" by one Voronoi cell per visible tile.
    static void Apply(Board* board, float noise);

    // Moves a point along a small outward spiral until its four-decimal key is unused.
    static engine::Vector2 MakeUniquePoint(float x, float y, std::unordered_set<std::string>& usedPoints, int index);

    // One clipped cell per input point, counter-clockwise, in input order; distinct points keep a cell
    // each however close they are. A point equal to an earlier one, not finite, or whose cell misses
    // the rectangle gets an empty region. Every cell is clipped to `rect`, the hull's included.
    static std::vector<std::vector<engine::Vector2>> BuildRegions(const std::vector<engine::Vector2>& points,
                                                                  const engine::Rect& rect);

    // Drops every vertex within 0.1 of the vertex before it (the first is compared with the last).
    static std::vector<engine::Vector2> CleanRegion(const std::vector<engine::Vector2>& region);
};

} // namespace spectrel::game
