#pragma once
// Authored palettes: four corner colours with tags and derived statistics.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "lib/data/palette.h"

namespace spectrel::data {

// Statistics of a palette, filled by authoring tools.
struct PaletteCalcData {
    float Distance = 0;
    float AverageSaturation = 0;
    float AverageValue = 0;
    float HueRange = 0;
    std::vector<std::string> Tags;

    // "Dist=0.123, Sat=0.45, Val=0.67, HueRange=0.89, Tags=[a, b]"
    std::string ToString() const;
    bool operator==(const PaletteCalcData&) const = default;
};

struct PaletteDef {
    std::string name; // the asset's own name

    engine::Color Color1{1, 0, 0, 1};
    engine::Color Color2{1, 0, 0, 1};
    engine::Color Color3{1, 0, 0, 1};
    engine::Color Color4{1, 0, 0, 1};
    std::vector<std::string> Tags;
    PaletteCalcData CalcData;

    Palette ToPalette() const;
    static engine::Vector3 ColorToVector3(engine::Color c) { return {c.r, c.g, c.b}; }
};

} // namespace spectrel::data
