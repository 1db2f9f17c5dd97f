/*
 * Judges whether tiles can be picked, first from the plain geometry of a Tiling and then by
 * building the board in the engine. SafeVoronoiNoise gives the jitter limit to use while a board
 * definition is being made; CheckHitRegions later queries the colliders of the finished
 * definition. Both checks skip locked tiles and return text lines that name a tile by its index.
 * CheckHitRegions reseeds the engine's random state and adds to its scene, so its calls must run
 * one after another.
 */
#include "tools/content/board_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/random.h"
#include "engine/physics2d/physics_2d.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/scene/node.h"
#include "lib/game/board.h"
#include "lib/game/board_def_serializer.h"
#include "lib/game/board_factory.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"

namespace vantor::content {

std::vector<std::string> CheckTileSizes(const Tiling& tiling) {
    std::vector<std::string> problems;
    std::vector<Poly> outlines;
    // Runs parallel to tiling.Tiles. Locked tiles are included, so the median describes the whole
    // board.
    for (const PlacedTile& tile : tiling.Tiles) outlines.push_back(tiling.Outline(tile));
    const double median = MedianTileArea(outlines);
    const double perUnit = PixelsPerUnitAtMaxZoom(tiling.Width, tiling.Height);
    for (size_t i = 0; i < tiling.Tiles.size(); ++i) {
        if (tiling.Tiles[i].Locked) continue;
        const Poly& outline = outlines[i];
        const double area = std::fabs(SignedArea(outline));
        // Narrowest width in board units times pixels per unit: 0.5 units at 80 pixels per unit
        // gives 40.
        const double pixels = MinWidth(outline) * perUnit;
        char line[200];
        if (area < MinTileAreaFraction * median) {
            std::snprintf(line, sizeof line, "movable tile %zu is %.1f %% of the median tile", i, 100 * area / median);
            problems.push_back(line);
        }
        if (pixels < MinTilePixels) {
            std::snprintf(line, sizeof line, "movable tile %zu is %.1f px across at the deepest zoom", i, pixels);
            problems.push_back(line);
        }
        if (!PointInPolygon(outline, tiling.Tiles[i].Pos)) {
            std::snprintf(line, sizeof line, "movable tile %zu has its centre outside its outline", i);
            problems.push_back(line);
        }
    }
    return problems;
}

double SafeVoronoiNoise(const Tiling& tiling) {
    // A sample point lies within noise * sqrt(2) of its centre, so a centre stays nearer its own
    // sample than any other while the centres are more than 2 * sqrt(2) * noise apart.
    double nearest = 1e300;
    // The outer loop skips locked tiles but the inner one does not, because a locked neighbour's
    // sample can also take over a movable centre.
    for (size_t i = 0; i < tiling.Tiles.size(); ++i) {
        if (tiling.Tiles[i].Locked) continue;
        for (size_t j = 0; j < tiling.Tiles.size(); ++j)
            if (j != i)
                nearest = std::min(nearest, std::hypot(tiling.Tiles[i].Pos.x - tiling.Tiles[j].Pos.x,
                                                       tiling.Tiles[i].Pos.y - tiling.Tiles[j].Pos.y));
    }
    // The 0.9 leaves a margin below the bound: centres 1 apart give about 0.318. Without any pair
    // the result is huge, so callers cap it with std::min.
    return 0.9 * nearest / (2 * std::sqrt(2.0));
}

std::vector<std::string> CheckHitRegions(const spectrel::data::BoardDef& board, uint32_t seed) {
    using spectrel::game::BoardFactory;
    std::vector<std::string> problems;
    // One factory serves every check (its tile templates live under it).
    BoardFactory* factory = BoardFactory::Instance();
    if (!factory) factory = engine::Node::Create("BoardCheckFactory")->AddComponent<BoardFactory>();
    // Seeded directly before the build, so that the same board and seed give the same jitter.
    engine::Random::InitState(seed);
    spectrel::game::Board* built = factory->Create(&board, nullptr, nullptr);
    if (!built) {
        problems.push_back("does not build");
    } else if (built->BoardTiles().size() != board.Tiles.size()) {
        // A check that picked no tiles would pass anything.
        problems.push_back("builds " + std::to_string(built->BoardTiles().size()) + " of its " +
                           std::to_string(board.Tiles.size()) + " tiles");
        // Destroyed at once, since leftover colliders could answer the next board's queries.
        engine::Node::DestroyImmediate(built->ParentContainer);
    } else {
        built->EnableBoardTileColliders(true);
        const int mask = engine::Physics2D::GetMask("BoardTileCollider");
        const auto& tiles = built->BoardTiles();
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i]->IsLocked) continue;
            // The mask keeps colliders on other layers from answering.
            engine::PolygonCollider2D* hit = engine::Physics2D::OverlapPoint(tiles[i]->node()->position().xy(), mask);
            const auto* place = hit ? hit->node()->GetComponent<spectrel::game::BoardTileCollider>() : nullptr;
            if (!place) problems.push_back("movable tile " + std::to_string(i) + " has no hit region at its centre");
            else if (place->CurrentBoardTile != tiles[i])
                problems.push_back("movable tile " + std::to_string(i) + " is covered by another tile's hit region");
        }
        engine::Node::DestroyImmediate(built->ParentContainer);
    }
    return problems;
}

} // namespace vantor::content
