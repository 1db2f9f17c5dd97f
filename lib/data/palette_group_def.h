#pragma once
// A named group of authored palettes (level editor).
#include <string>
#include <vector>

#include "lib/data/palette_def.h"

namespace spectrel::leveleditor {

struct PaletteGroupDef {
    std::string name; // the asset's own name
    std::vector<data::PaletteDef> Palettes;
};

} // namespace spectrel::leveleditor
