/*
 * Puts a factory and a cache on one node before each test and offers helpers that make grid
 * definitions, list a board's place colliders and count logged errors. Tests pass a GridDef result
 * to the cache, which builds its boards under the BoardContainer set here. PathArea measures
 * outlines without help from the engine.
 */
#pragma once
// Shared set-up for the construction tests: a factory with its code-built templates, a cache,
// captured log lines, a fixed random seed, and small definitions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/data/board_def.h"
#include "lib/game/board.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_factory.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "tests/support/engine_state.h"

namespace spectrel::game::testing {

class BoardConstructionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        engine::Random::InitState(12345);
        engine::Node* managers = engine::Node::Create("Managers");
        factory = managers->AddComponent<BoardFactory>();
        cache = managers->AddComponent<BoardCache>();
        cache->BoardContainer = engine::Node::Create("BoardContainer");
    }
    void TearDown() override
    {
        // Comes before the log is restored, so lines logged while the scene is torn down stay off
        // stderr.
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(false);
        engine::Log::SetEchoToStderr(true);
    }

    // A w by h grid of unit squares centred on whole coordinates; optionally the four corners locked.
    static data::BoardDef GridDef(int w, int h, bool lockCorners = false, engine::Vector2 origin = {0, 0})
    {
        data::BoardDef def;
        def.name = "grid_asset";
        def.Name = "Grid";
        def.Shapes = {{"Square", {}, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, 4}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // On a single row both y tests hold, so 3 by 1 has two corners, x = 0 and x = 2.
                const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
                def.Tiles.push_back({"Square", {origin.x + x, origin.y + y}, 0, lockCorners && corner});
            }
        def.Palette = data::Palette{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
        // Starts half a unit before the first centre to cover whole squares: 3 by 1 at the origin
        // gives {-0.5, -0.5, 3, 1}.
        def.ColorRect = {origin.x - 0.5f, origin.y - 0.5f, float(w), float(h)};
        return def;
    }

    static std::vector<engine::PolygonCollider2D*> PlaceColliders(Board* board)
    {
        // A board without the container yields an empty list; `true` includes inactive colliders.
        engine::Node* container = board->node()->Find("ColliderContainer");
        return container ? container->GetComponentsInChildren<engine::PolygonCollider2D>(true)
                         : std::vector<engine::PolygonCollider2D*>{};
    }

    static int ErrorCount()
    {
        int n = 0;
        for (const auto& l : engine::Log::Captured()) n += l.level == engine::LogLevel::Error;
        return n;
    }

    BoardFactory* factory = nullptr;
    BoardCache* cache = nullptr;
};

// Area of a closed path (absolute).
inline double PathArea(const std::vector<engine::Vector2>& p)
{
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // The modulo joins the last point to the first. For the unit square from (0,0) the terms
        // are 0, 1, 1 and 0, so the sum 2 halves to 1; a clockwise path gives -2 and the same
        // area.
        const auto a = p[i], b = p[(i + 1) % p.size()];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return s < 0 ? -s * 0.5 : s * 0.5;
}

} // namespace spectrel::game::testing
