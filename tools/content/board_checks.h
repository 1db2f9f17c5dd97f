#pragma once
// Checks that every movable tile of a board can be picked by a finger on a phone: big enough
// against its board's median tile, wide enough at the deepest zoom, and with a hit region (as the
// game cuts it) that holds the tile's centre.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/data/board_def.h"
#include "tools/content/tiling.h"

namespace vantor::content {

// The movable tiles that are too small or too thin (see MinTileAreaFraction, MinTilePixels) or
// whose centre lies outside their outline, one line each. Empty when all are fine.
std::vector<std::string> CheckTileSizes(const Tiling& tiling);

// The largest Voronoi jitter that keeps every movable tile's centre inside its own hit region,
// whatever the jitter draws: each centre stays nearer its own sample point than any other.
double SafeVoronoiNoise(const Tiling& tiling);

// Builds the board through the game's board factory (hit regions jittered from `seed`) and picks
// every movable tile at its centre with the game's collision query; one line per tile picked
// wrongly or not at all. Not thread-safe: it uses the engine's scene.
std::vector<std::string> CheckHitRegions(const spectrel::data::BoardDef& board, uint32_t seed);

} // namespace vantor::content
