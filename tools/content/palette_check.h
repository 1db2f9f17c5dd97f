#pragma once
// Corner palettes for generated boards and the check that keeps their tiles distinguishable,
// for normal vision and under simulated colour-vision deficiencies.
#include <array>
#include <vector>

#include "engine/core/math.h"
#include "lib/data/palette.h"
#include "tools/content/tiling.h"

namespace vantor::content {

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
constexpr int VisionCount = 4;
const char* VisionName(Vision vision);

// Smallest OKLab distance allowed between two tiles of one shape, under every vision.
constexpr float MinTileColorDistance = 0.008f;

// The colour a viewer with the given dichromacy sees (Machado et al. 2009, full severity,
// applied in linear RGB).
engine::Color SimulateVision(engine::Color srgb, Vision vision);

// The gradient rectangle the game fits to a board: the extent of the tile pivots.
engine::Rect PivotRect(const Tiling& tiling);

// A tile's colour as the game paints it in the default (RGB) colour mode: the bilinear gradient
// over `colorRect` sampled at the tile's pivot, then the neutral grade.
engine::Color TileColor(const spectrel::data::Palette& palette, const engine::Rect& colorRect, P2 pos);

// Per vision, the smallest OKLab distance between two movable tiles of the same shape (what the
// player must tell apart). Stops early once a distance falls below `stopBelow`. Infinity when no type has two tiles.
std::array<float, VisionCount> MinSameShapeDistances(const Tiling& tiling, const spectrel::data::Palette& palette,
                                                     const engine::Rect& colorRect, float stopBelow = 0);

bool PassesThreshold(const std::array<float, VisionCount>& distances);

// A random four-corner palette with a strong lightness run and turning hues.
spectrel::data::Palette DrawPalette(Rng& rng);

} // namespace vantor::content
