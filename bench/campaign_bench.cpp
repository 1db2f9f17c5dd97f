// The campaign's menus at the shipped size: one frame of the cluster map scrolling with every
// cluster and pack icon, and the level list of the largest pack building its live boards and
// paging through them (the slowest single frame is what a player feels).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "game/data/data_manager.h"
#include "game/menu/level_select/level_select_screen.h"
#include "game/menu/map/cluster_graphic.h"
#include "game/menu/map/cluster_view.h"
#include "game/menu/map/cluster_view_input.h"
#include "game/menu/map/pack_select_screen.h"
#include "game/session/session_manager.h"
#include "lib/application/content_board_def_loader.h"
#include "lib/application/content_manager.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_factory.h"
#include "lib/game/game_manager.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/simple_scroll_snap.h"

namespace {

using engine::Node;

// Advances the world by a fixed 1/60 s instead of the measured time, so loading and gliding take
// the same number of frames on a slow machine as on a fast one. The submission builds the draw
// batches without rasterising them, so pixel work stays out of the map's figures.
void Frame()
{
    engine::StepFrame(1.0f / 60);
    engine::Renderer::SubmitFrameOnly();
    engine::FinishFrame();
}

// Runs at the start of Build and again after each finished benchmark. The scene, routines and
// tweens are static state that would otherwise carry over into the next repetition. The scene goes
// before the renderer, and Build sets the assets path only after this call because the platform is
// reset too.
void Reset()
{
    engine::SceneManager::Reset();
    engine::RoutineScheduler::Reset();
    engine::TweenManager::KillAll();
    engine::Renderer::Shutdown();
    engine::Platform::Reset();
}

// The shipped catalogue, a player who has every cluster open, a camera and the menu canvas.
struct CampaignScene {
    spectrel::ui::MenuCanvas canvas;
    vantor::data::DataManager* data = nullptr;
    spectrel::game::BoardCache* cache = nullptr;

    // Returns false when the catalogue is not ready in time. In that case the session and the
    // canvas have not been set up, so a caller must skip its benchmark.
    bool Build()
    {
        engine::Log::SetEnabled(false);
        Reset();
        engine::Time::Reset();
        engine::Random::InitState(3);
        engine::Renderer::InitHeadless(540, 960);
        // The content is looked up beside the benchmark's own executable through Linux's /proc, so
        // the working directory does not matter.
        const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        engine::Platform::SetStreamingAssetsPath(exe + "/StreamingAssets");

        Node* cameraNode = Node::Create("Main Camera");
        cameraNode->SetLocalPosition({0, 0, -500});
        auto* camera = cameraNode->AddComponent<engine::Camera>();
        camera->orthographicSize = 960;
        engine::Camera::SetMain(camera);

        Node* managers = Node::Create("Managers");
        managers->AddComponent<spectrel::application::ContentManager>();
        data = managers->AddComponent<vantor::data::DataManager>();
        auto* sessions = managers->AddComponent<vantor::session::SessionManager>();
        managers->AddComponent<spectrel::game::BoardFactory>();
        cache = managers->AddComponent<spectrel::game::BoardCache>();
        // The cache keeps only a pointer to the loader. Being static, the loader outlives the
        // scene and is shared by later Builds.
        static spectrel::application::ContentBoardDefLoader loader;
        cache->Loader = &loader;
        cache->BoardContainer = Node::Create("BoardContainer");
        // Readiness is polled between frames, for at most 600 of them: 10 s of game time.
        for (int i = 0; i < 600 && !data->IsReady; ++i) Frame();
        if (!data->IsReady) return false;

        auto player = std::make_shared<vantor::session::VantorPlayerSession>();
        player->Xp = 100000;
        // Clusters and packs are opened by id from the loaded catalogue, which is why this has to
        // wait for IsReady.
        for (const auto& cluster : data->GetClusters()) {
            player->OpenedClusters.push_back(cluster->Id);
            for (const auto& pack : cluster->Packs) player->OpenedPacks.push_back(pack.Id);
        }
        sessions->PlayerSession = player;
        canvas = spectrel::ui::MenuCanvas::Build();
        return true;
    }
};

// Setup and the first frames run before the state loop and are not timed. One iteration is one
// scroll step plus the whole frame that follows it.
void BM_ClusterMapScrollFrame(benchmark::State& state)
{
    CampaignScene scene;
    if (!scene.Build()) {
        state.SkipWithError("no shipped catalogue beside the benchmark (build the content)");
        return;
    }
    vantor::menu::PackSelectScreen* screen = vantor::menu::PackSelectScreen::Build(scene.canvas.ScreensContainer);
    scene.canvas.Activate();
    screen->Show();
    screen->Init(nullptr);
    screen->Ready();
    // Five frames let the newly shown screen settle, so its first-time work does not land in the
    // measurement.
    for (int i = 0; i < 5; ++i) Frame();
    auto* map = screen->node()->GetComponentInChildren<vantor::menu::ClusterView>();
    vantor::menu::ClusterViewInputManager* input = &map->Input();
    int icons = 0;
    for (const auto& [id, graphic] : map->ClusterGraphics()) icons += int(graphic->PackIcons().size());
    // The lowest scroll position is negated to give the upper end of y. With a minimum of -1000, y
    // climbs 37, 74 and so on to 999; the next step, 1036, is past 1000 and starts again from 0.
    const float top = -input->minScrollYPosition;
    float y = 0;
    for (auto _ : state) {
        y += 37;
        if (y > top) y = 0;
        input->SetPosition(y);
        Frame();
    }
    // The counters are read while the scene still stands, since the map belongs to it.
    state.counters["clusters"] = double(map->ClusterGraphics().size());
    state.counters["packIcons"] = icons;
    Reset();
}
BENCHMARK(BM_ClusterMapScrollFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The pack with the most levels, the later one on a tie (its boards are bigger).
vantor::data::Pack* LargestPack(const vantor::data::DataManager& data)
{
    vantor::data::Pack* largest = nullptr;
    for (const auto& cluster : data.GetClusters())
        for (auto& pack : cluster->Packs)
            if (!largest || pack.Levels.size() >= largest->Levels.size()) largest = &pack;
    return largest;
}

// The time reported per iteration covers a whole build and paging round. The single-frame figures
// are in the counters, whose maxima are declared outside the state loop and so span all iterations
// of a repetition.
void BM_LevelSelectLargestPackSlowestFrame(benchmark::State& state)
{
    CampaignScene scene;
    if (!scene.Build()) {
        state.SkipWithError("no shipped catalogue beside the benchmark (build the content)");
        return;
    }
    vantor::menu::LevelSelectScreen* screen = vantor::menu::LevelSelectScreen::Build(scene.canvas.ScreensContainer);
    scene.canvas.Activate();
    screen->Show();
    vantor::data::Pack* pack = LargestPack(*scene.data);
    double slowestBuild = 0, slowestPaging = 0, slowestDraw = 0;
    using Clock = std::chrono::steady_clock;
    // The update work of one frame (components, routines, tweens, board building), then its drawing.
    auto timedFrame = [&slowestDraw](double& slowestUpdate) {
        const auto start = Clock::now();
        engine::StepFrame(1.0f / 60);
        const auto drawStart = Clock::now();
        engine::Renderer::SubmitFrameOnly();
        const auto drawEnd = Clock::now();
        engine::FinishFrame();
        // FinishFrame counts as update work, so the stretch after drawing is added to the one
        // before it. With 4 ms of stepping, 2 ms of drawing and 1 ms of finishing, update is 5 ms
        // and draw 2 ms.
        const double update = std::chrono::duration<double, std::milli>(drawStart - start + (Clock::now() - drawEnd)).count();
        slowestUpdate = std::max(slowestUpdate, update);
        slowestDraw = std::max(slowestDraw, std::chrono::duration<double, std::milli>(drawEnd - drawStart).count());
    };
    for (auto _ : state) {
        // Building the list: one board a frame through the cache.
        engine::RoutineHandle init = screen->StartRoutine(screen->Init(pack, &pack->Levels.front()));
        // Init runs as a routine that only moves on when frames are stepped. The cap of 600 ends
        // the wait if it never finishes.
        for (int i = 0; i < 600 && init.IsRunning(); ++i) timedFrame(slowestBuild);
        // Paging to every level and back, each page change gliding under the scroll snap.
        const int pages = int(pack->Levels.size());
        for (int page = 1; page < 2 * pages - 1; ++page) {
            // The second half of the range is mirrored back. With 4 pages, page runs from 1 to 6
            // and the screen visits 1, 2, 3, 2, 1, 0. A single page gives no paging at all.
            screen->ScrollToPage(page < pages ? page : 2 * pages - 2 - page);
            // Half a second of game time for each page change.
            for (int f = 0; f < 30; ++f) timedFrame(slowestPaging);
        }
        screen->DestroyContent();
        // A plain Frame, so the clearing stays out of the slowest-frame maxima, though it still
        // counts towards the iteration's time.
        Frame();
    }
    state.counters["levels"] = double(pack->Levels.size());
    state.counters["slowestBuildUpdate_ms"] = slowestBuild;
    state.counters["slowestPagingUpdate_ms"] = slowestPaging;
    state.counters["slowestDraw_ms"] = slowestDraw;
    Reset();
}
// The iteration count is fixed because one round is long. Each repetition builds the scene anew
// with its maxima at zero, and the aggregates are then taken over the three repetitions' maxima.
BENCHMARK(BM_LevelSelectLargestPackSlowestFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
