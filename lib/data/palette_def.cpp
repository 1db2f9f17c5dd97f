/*
 * Formats palette statistics as one line of text and copies an authored palette's four colours
 * into the plain gradient form.
 */
#include "lib/data/palette_def.h"

namespace spectrel::data {

std::string PaletteCalcData::ToString() const
{
    std::string tags;
    for (size_t i = 0; i < Tags.size(); ++i) {
        // Separators go only between tags, so an empty list prints as Tags=[].
        if (i > 0) tags += ", ";
        tags += Tags[i];
    }
    return "Dist=" + engine::FormatFixed(Distance, 3) + ", Sat=" + engine::FormatFixed(AverageSaturation, 2) +
           ", Val=" + engine::FormatFixed(AverageValue, 2) + ", " + "HueRange=" + engine::FormatFixed(HueRange, 2) +
           ", Tags=[" + tags + "]";
}

Palette PaletteDef::ToPalette() const { return Palette{Color1, Color2, Color3, Color4}; }

} // namespace spectrel::data
