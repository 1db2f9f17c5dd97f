#pragma once
// Corner palettes for generated boards and the check that keeps their tiles distinguishable,
// for normal vision and under simulated colour-vision deficiencies.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "lib/data/palette.h"
#include "tools/content/tiling.h"

namespace vantor::content {

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
constexpr int VisionCount = 4;
const char* VisionName(Vision vision);

// Smallest OKLab distance allowed between two movable tiles of one shape in normal vision: wider
// in the first clusters, where a player learns to read the gradient, than later.
constexpr float MinTileColorDistanceEarly = 0.02f;
constexpr float MinTileColorDistance = 0.012f;
constexpr int EarlyColourClusters = 5; // the tutorial cluster and the first four campaign clusters
// The floor under simulated protanopia, deuteranopia and tritanopia.
constexpr float MinTileColorDistanceDeficient = 0.008f;
// The normal-vision floor of a level in the cluster with this campaign index (0 = tutorial).
inline float MinTileColorDistanceFor(int clusterIndex) {
    return clusterIndex < EarlyColourClusters ? MinTileColorDistanceEarly : MinTileColorDistance;
}

// The colours a pack theme promises (tools/content/texts/theme_palettes.json).
struct ThemePalette {
    std::string Title;                     // the theme's English title, to keep the two files in step
    float Hue0 = 0, Hue1 = 360;            // OKLCh hue run in degrees, anticlockwise from Hue0 to Hue1
    float Lightness0 = 0.4f, Lightness1 = 0.9f;
    float Chroma = 0.1f;                   // strength of the colour at its fullest
    std::string Mood;
    float HueSpan() const;                 // length of the run, 360 for the whole wheel
    bool HoldsHue(float degrees, float slack) const;
};
// Reads the theme palettes; none (with the reason) when the file is missing or malformed.
std::optional<std::vector<ThemePalette>> LoadThemePalettes(const std::string& path, std::string* error = nullptr);

// The strongest palette stage DrawThemePalette knows.
constexpr int MaxPaletteStage = 5;

// The colour a viewer with the given dichromacy sees (Machado et al. 2009, full severity,
// applied in linear RGB).
engine::Color SimulateVision(engine::Color srgb, Vision vision);

// The gradient rectangle the game fits to a board: the extent of the tile pivots.
engine::Rect PivotRect(const Tiling& tiling);

// A tile's colour as the game paints it in the default (RGB) colour mode: the bilinear gradient
// over `colorRect` sampled at the tile's pivot, then the neutral grade.
engine::Color TileColor(const spectrel::data::Palette& palette, const engine::Rect& colorRect, P2 pos);

// Per vision, the smallest OKLab distance between two movable tiles of the same shape (what the
// player must tell apart). Stops early once normal vision falls below `stopBelow` or a deficiency below
// min(stopBelow, MinTileColorDistanceDeficient); the visions not measured then read 0. Infinity when
// no type has two tiles.
std::array<float, VisionCount> MinSameShapeDistances(const Tiling& tiling, const spectrel::data::Palette& palette,
                                                     const engine::Rect& colorRect, float stopBelow = 0);

// Normal vision at least `normalFloor`, every simulated deficiency at least MinTileColorDistanceDeficient.
bool PassesThreshold(const std::array<float, VisionCount>& distances, float normalFloor = MinTileColorDistance);

// A four-corner palette inside the theme: lightness runs along the board's height (or its width),
// the theme's hues along the other axis with a small lightness tilt. Each stage above 0 is
// stronger (more chroma, a longer lightness run, a steeper tilt) for boards that need more apart.
spectrel::data::Palette DrawThemePalette(const ThemePalette& theme, int stage, bool lightnessAlongHeight, Rng& rng);

} // namespace vantor::content
