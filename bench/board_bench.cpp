// Time to build one board from its definition (meshes by ear clipping, Voronoi hit regions,
// colliders, colours, pins, numbering) for square, hexagonal and irregular layouts.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/data/board_def.h"
#include "lib/game/board.h"
#include "lib/game/board_factory.h"
#include "lib/game/board_voronoi_builder.h"

namespace {

using spectrel::data::BoardDef;
using spectrel::data::ShapeDef;
using spectrel::data::TileDef;

// The values double as the first benchmark argument, which BM_BuildBoard casts back to this type.
enum Layout { Square = 0, Hexagonal = 1, Irregular = 2 };

// Lays out side * side tiles, where side is the rounded square root of the request: 400 gives
// exactly 20 x 20, while 150 would give 12 x 12, or 144 tiles.
BoardDef MakeBoard(Layout layout, int tiles)
{
    BoardDef def;
    def.name = "bench";
    def.Name = "Bench";
    def.VoronoiNoise = 0.05f;
    def.Palette = spectrel::data::Palette{{0.95f, 0.52f, 0.42f, 1}, {0.98f, 0.84f, 0.42f, 1},
                                          {0.28f, 0.50f, 0.88f, 1}, {0.40f, 0.80f, 0.60f, 1}};
    const int side = int(std::lround(std::sqrt(double(tiles))));
    // A fixed seed repeats the same outlines and offsets on each call, so runs build the same
    // board. Outlines draw from the generator before the tiles do, so changing their number also
    // shifts the tile positions.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
    if (layout == Square) {
        def.Shapes = {{"Square", {}, {{-0.48f, -0.48f}, {0.48f, -0.48f}, {0.48f, 0.48f}, {-0.48f, 0.48f}}, 4}};
    } else if (layout == Hexagonal) {
        ShapeDef hex{"Hex", {}, {}, 6};
        // Corners sit 60 degrees apart starting at 30, which puts a point at the top. The hexagon
        // is then 2 * 0.56 * cos(30°), about 0.97, wide, matching the column spacing used for its
        // tiles.
        for (int k = 0; k < 6; ++k) hex.Vertices.emplace_back(0.56f * std::cos(k * 1.0472f + 0.5236f), 0.56f * std::sin(k * 1.0472f + 0.5236f));
        def.Shapes = {hex};
    } else {
        // Eight concave outlines of seven corners each, so ear clipping has real work.
        for (int s = 0; s < 8; ++s) {
            ShapeDef shape{"Irregular" + std::to_string(s), {}, {}, 0};
            for (int k = 0; k < 7; ++k) {
                // Even corners lie near radius 0.48 and odd ones near 0.3, each moved by at most
                // 0.03. As seven is odd, corners 6 and 0 are neighbours and both lie far out.
                const float r = (k % 2 ? 0.3f : 0.48f) + jitter(gen) * 0.2f;
                shape.Vertices.emplace_back(r * std::cos(k * 0.8976f), r * std::sin(k * 0.8976f));
            }
            def.Shapes.push_back(shape);
        }
    }
    for (int i = 0; i < side * side; ++i) {
        const int x = i % side, y = i / side;
        TileDef tile;
        // Locks just the four corner tiles; on a 10 x 10 board these are 0, 9, 90 and 99.
        tile.Locked = (x == 0 || x == side - 1) && (y == 0 || y == side - 1);
        if (layout == Square) {
            tile.Shape = "Square";
            tile.Pos = {float(x), float(y)};
        } else if (layout == Hexagonal) {
            tile.Shape = "Hex";
            // Odd rows shift by half a column, and rows are 1.5 * 0.56 = 0.84 apart, so the
            // hexagons interlock.
            tile.Pos = {x * 0.97f + (y % 2) * 0.485f, y * 0.84f};
        } else {
            tile.Shape = "Irregular" + std::to_string(i % 8);
            tile.Pos = {x + jitter(gen), y + jitter(gen)};
            // 37 shares no factor with 360, so the angles repeat only after 360 tiles.
            tile.Rot = float((i * 37) % 360);
        }
        def.Tiles.push_back(tile);
    }
    def.ColorRect = {-0.5f, -0.5f, float(side), float(side)};
    return def;
}

// Times only BoardFactory::Create. The factory and the definition are made once before the loop,
// and the definition outlives the boards built from its address.
void BM_BuildBoard(benchmark::State& state)
{
    engine::Log::SetEnabled(false);
    engine::SceneManager::Reset();
    engine::Random::InitState(1);
    auto* factory = engine::Node::Create("Factory")->AddComponent<spectrel::game::BoardFactory>();
    const BoardDef def = MakeBoard(Layout(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        spectrel::game::Board* board = factory->Create(&def, nullptr, nullptr);
        benchmark::DoNotOptimize(board);
        // Teardown happens off the clock, and in each iteration, so boards do not pile up and slow
        // the later ones.
        state.PauseTiming();
        engine::Node::DestroyImmediate(board->ParentContainer);
        engine::SceneManager::EndFrame();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(1));
    state.SetLabel(state.range(0) == Square ? "square" : state.range(0) == Hexagonal ? "hexagonal" : "irregular");
    engine::SceneManager::Reset();
}

// The Voronoi cut alone, on plain points.
void BM_VoronoiRegions(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::mt19937 gen(3);
    const int side = int(std::lround(std::sqrt(double(n))));
    // The small offsets break up the exact grid, where four neighbouring cells would all meet in
    // one point.
    std::uniform_real_distribution<float> jitter(0, 0.05f);
    std::vector<engine::Vector2> points;
    for (int i = 0; i < side * side; ++i) points.emplace_back(float(i % side) + jitter(gen), float(i / side) + jitter(gen));
    const engine::Rect rect(-0.5f, -0.5f, float(side), float(side));
    for (auto _ : state) benchmark::DoNotOptimize(spectrel::game::BoardVoronoiBuilder::BuildRegions(points, rect));
    state.SetComplexityN(n);
}

} // namespace

// Each layout is registered separately so that it gets its own complexity fit over the three
// sizes, not one curve through all layouts.
BENCHMARK(BM_BuildBoard)
    ->ArgsProduct({{Square}, {100, 400, 1600}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_BuildBoard)
    ->ArgsProduct({{Hexagonal}, {100, 400, 1600}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_BuildBoard)
    ->ArgsProduct({{Irregular}, {100, 400, 1600}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_VoronoiRegions)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
