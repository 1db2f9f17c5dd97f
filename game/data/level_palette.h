#pragma once
// A named palette that a level can force instead of its board's own colours.
#include <string>

#include <nlohmann/json.hpp>

#include "lib/data/palette.h"

namespace vantor::data {

struct LevelPalette {
    std::string Id;
    spectrel::data::Palette Palette;
};

// Colours are stored as {"r","g","b","a"} objects under "Color1".."Color4".
void to_json(nlohmann::ordered_json& j, const LevelPalette& palette);
void from_json(const nlohmann::ordered_json& j, LevelPalette& palette);

} // namespace vantor::data
