#pragma once
// Plain-array mirrors of the board definition, for the JSON interchange form (keys are the field names).
// Arrays: positions x, y, z; vertices x, y; ColorRect x, y, width, height; colours r, g, b, a.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/data/board_def.h"

namespace spectrel::data {

struct PaletteDto {
    std::vector<float> Color1, Color2, Color3, Color4;
    bool operator==(const PaletteDto&) const = default;
};

struct ShapeDefDto {
    std::string Type;
    std::vector<float> Offset;
    std::vector<std::vector<float>> Vertices;
    int32_t RotationaSymmetry = 0;
    bool operator==(const ShapeDefDto&) const = default;
};

struct TileDefDto {
    std::string Shape;
    std::vector<float> Pos;
    float Rot = 0;
    bool Locked = false;
    bool operator==(const TileDefDto&) const = default;
};

struct BoardDefDto {
    std::string Name;
    std::vector<float> Position;
    std::vector<ShapeDefDto> Shapes;
    std::vector<TileDefDto> Tiles;
    std::vector<float> BoundsCenter;
    std::vector<float> BoundsSize; // full size, not extents
    bool IsSecret = false;
    std::optional<PaletteDto> Palette; // none when the definition has no palette
    std::vector<float> ColorRect;
    float VoronoiNoise = 0;
    std::vector<std::string> Tags;
    bool operator==(const BoardDefDto&) const = default;
};

BoardDefDto ToDto(const BoardDef& def);
// Missing array elements read as 0 (alpha as 1); extra elements are ignored. The asset name is not carried.
BoardDef FromDto(const BoardDefDto& dto);

} // namespace spectrel::data
