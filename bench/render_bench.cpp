// One headless frame of a large board: 2,000 hexagon tiles (4 triangles each) with outlines, their
// edges hard (argument 0) or soft (1).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/app/frame.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"

namespace {

using namespace engine;

void BuildBoard(int tiles, bool softEdge)
{
    SceneManager::Reset();
    RoutineScheduler::Reset();
    Time::Reset();
    Time::fixedStep = 1.0f / 60;
    Node* cam = Node::Create("Camera");
    cam->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 480;
    Node* board = Node::Create("Board");
    const float r = 6.0f;
    int cols = 40;
    for (int i = 0; i < tiles; ++i) {
        int row = i / cols, col = i % cols;
        Node* tile = Node::Create("Tile", board);
        tile->SetLocalPosition({(col - cols / 2) * r * 1.732f + (row % 2) * r * 0.866f, (row - 25) * r * 1.5f, 0});
        auto mesh = std::make_shared<Mesh>();
        std::vector<Vector3> outline;
        for (int k = 0; k < 6; ++k) {
            float a = Deg2Rad * (60.0f * k + 30.0f);
            mesh->vertices.push_back({r * std::cos(a), r * std::sin(a), 0});
            outline.push_back(mesh->vertices.back());
        }
        // The outline in order, fanned from its first corner, as a tile's mesh is.
        for (int k = 1; k < 5; ++k) mesh->triangles.insert(mesh->triangles.end(), {0, k, k + 1});
        mesh->SetAllColors(Color(float(col) / cols, float(row) / 50, 0.5f));
        Node* shape = Node::Create("Shape", tile);
        auto* fill = shape->AddComponent<MeshRenderer>();
        fill->sharedMesh = mesh;
        fill->softEdge = softEdge;
        auto* line = tile->AddComponent<LineRenderer>();
        line->positions = outline;
        line->loop = true;
        line->SetWidth(0.5f);
        line->SetColor(Color(0.2f, 0.2f, 0.2f));
    }
}

// Update plus draw submission (the batches are built, not rasterised).
void BM_BoardFrameSubmission(benchmark::State& state)
{
    Renderer::InitHeadless(540, 960);
    BuildBoard(2000, state.range(0) != 0);
    for (auto _ : state) {
        StepFrame(1.0f / 60);
        Renderer::SubmitFrameOnly();
        FinishFrame();
    }
    SceneManager::Reset();
    Renderer::Shutdown();
}
BENCHMARK(BM_BoardFrameSubmission)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same frame drawn by the software renderer (what a headless screenshot costs).
void BM_BoardFrameSoftwareRaster(benchmark::State& state)
{
    Renderer::InitHeadless(540, 960);
    BuildBoard(2000, state.range(0) != 0);
    for (auto _ : state) {
        StepFrame(1.0f / 60);
        Renderer::RedrawNextFrame(); // a still board would be left undrawn after the first frame
        Renderer::DrawFrame();
        FinishFrame();
    }
    SceneManager::Reset();
    Renderer::Shutdown();
}
BENCHMARK(BM_BoardFrameSoftwareRaster)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
