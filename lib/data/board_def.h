#pragma once
// The authored definition of a board: shapes, tiles, corner colours and the gradient rectangle.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "lib/data/palette.h"

namespace spectrel::data {

// One polygon shape, shared by every tile of one tile type.
struct ShapeDef {
    std::string Type;                      // tiles with an equal Type may be swapped with each other
    engine::Vector3 Offset;                // local offset of the drawn polygon and its collider
    std::vector<engine::Vector2> Vertices; // outline in path order
    int32_t RotationaSymmetry = 0;         // order of rotational symmetry; 0 or 1: none

    bool operator==(const ShapeDef&) const = default;
};

// One tile of a board.
struct TileDef {
    std::string Shape;   // the Type of the ShapeDef this tile uses
    engine::Vector2 Pos; // solved position
    float Rot = 0;       // solved rotation about the view axis, degrees
    bool Locked = false; // never moves; carries a pin

    bool operator==(const TileDef&) const = default;
};

// A whole board, as loaded from the content archive.
struct BoardDef {
    std::string name; // the asset's own name (names the board's parent container), not Name

    std::string Name;
    engine::Vector3 Position;
    std::vector<ShapeDef> Shapes; // a later entry with the same Type replaces an earlier one
    std::vector<TileDef> Tiles;   // authoring order
    engine::Bounds Bounds;        // informational; construction recomputes it
    bool IsSecret = false;        // informational; the catalogue's flag is the one used
    std::optional<data::Palette> Palette;
    engine::Rect ColorRect;       // relative to Position
    float VoronoiNoise = 0;
    std::vector<std::string> Tags;

    // The fewest swaps that undo the standard shuffle: per tile type, unlocked tiles - 1.
    int32_t CalculatePerfectScore() const;

    bool operator==(const BoardDef&) const = default;
};

} // namespace spectrel::data
