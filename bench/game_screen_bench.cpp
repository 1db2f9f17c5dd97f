// One frame of the game screen with a 300-tile board while two tiles swap: the frame's update
// (components, routines, tweens, layout) plus the submission of everything it draws.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "game/menu/game_screen/game_screen.h"
#include "lib/data/board_def.h"
#include "lib/game/board.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_factory.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/board_tile.h"
#include "lib/game/game_manager.h"
#include "lib/ui/menu_canvas.h"

namespace {

using engine::Node;

// 20 x 15 squares with their corners locked.
spectrel::data::BoardDef MakeBoardDef()
{
    spectrel::data::BoardDef def;
    def.name = "bench300";
    def.Name = "Bench300";
    def.Palette = spectrel::data::Palette{{0.95f, 0.52f, 0.42f, 1}, {0.98f, 0.84f, 0.42f, 1},
                                          {0.28f, 0.50f, 0.88f, 1}, {0.40f, 0.80f, 0.60f, 1}};
    // The corners lie 0.48 from the centre, so a square is 0.96 wide on a grid of pitch 1 and
    // leaves a gap of 0.04 to its neighbour.
    def.Shapes = {{"Square", {}, {{-0.48f, -0.48f}, {0.48f, -0.48f}, {0.48f, 0.48f}, {-0.48f, 0.48f}}, 4}};
    const int cols = 15, rows = 20;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            spectrel::data::TileDef tile;
            tile.Shape = "Square";
            tile.Pos = {float(x), float(y)};
            // True only where an edge column meets an edge row: 4 tiles locked, 296 left to move.
            tile.Locked = (x == 0 || x == cols - 1) && (y == 0 || y == rows - 1);
            def.Tiles.push_back(tile);
        }
    // Tile centres run from 0 to 14 and from 0 to 19. Starting half a cell before them and
    // spanning 15 x 20 covers the outer tiles in full.
    def.ColorRect = {-0.5f, -0.5f, float(cols), float(rows)};
    return def;
}

void Frame()
{
    engine::StepFrame(1.0f / 60);
    engine::Renderer::SubmitFrameOnly();
    engine::FinishFrame();
}

// Builds the managers, canvas and screen by hand around one generated board, with no catalogue or
// loader. The setup is not timed; an iteration is one frame, plus the start of a swap when one is
// due.
void BM_GameScreenFrameDuringSwap(benchmark::State& state)
{
    engine::Log::SetEnabled(false);
    engine::SceneManager::Reset();
    engine::RoutineScheduler::Reset();
    engine::TweenManager::KillAll();
    engine::Time::Reset();
    // A fixed seed makes whatever draws from engine::Random repeat from one run to the next.
    engine::Random::InitState(3);
    engine::Renderer::InitHeadless(540, 960);

    Node* cameraNode = Node::Create("Main Camera");
    cameraNode->SetLocalPosition({0, 0, -10});
    auto* camera = cameraNode->AddComponent<engine::Camera>();
    camera->orthographicSize = 5;
    engine::Camera::SetMain(camera);

    Node* managers = Node::Create("Managers");
    managers->AddComponent<spectrel::game::BoardFactory>();
    auto* cache = managers->AddComponent<spectrel::game::BoardCache>();
    cache->BoardContainer = Node::Create("BoardContainer");
    Node* gameNode = Node::Create("GameManager");
    auto* input = gameNode->AddComponent<spectrel::game::BoardInputManager>();
    input->Camera = camera;
    auto* manager = gameNode->AddComponent<spectrel::game::GameManager>();
    manager->BoardInputManager = input;

    spectrel::ui::MenuCanvas canvas = spectrel::ui::MenuCanvas::Build();
    vantor::menu::GameScreen* screen = vantor::menu::GameScreen::Build(canvas.ScreensContainer);
    canvas.Activate();
    screen->Show();

    const spectrel::data::BoardDef def = MakeBoardDef();
    // The definition is handed over by address. It is a local of the whole function, so it is
    // still there when the scene is reset at the end.
    spectrel::game::Board* board = cache->CreateAndRegister(def.name, &def, nullptr, false, nullptr);
    if (!board) {
        state.SkipWithError("the bench board could not be built");
        return;
    }
    manager->CurrentBoard = board;
    manager->CurrentBoardKey = def.name;
    board->SetPositionAndScale(board->FitInsideRect(screen->BoardWorldRect(), false));
    board->ApplyLevelState(board->CreateShuffledState());
    input->AttachBoard(board);
    // Lets the layout and the freshly shown screen settle before timing starts.
    for (int i = 0; i < 5; ++i) Frame();

    // Pairs of movable tiles swapped back and forth, a new swap whenever the last has landed.
    std::vector<spectrel::game::BoardTile*> movable;
    for (auto* tile : board->BoardTiles())
        if (!tile->IsLocked) movable.push_back(tile);
    size_t next = 0;
    int framesLeft = 0;
    for (auto _ : state) {
        if (framesLeft <= 0) {
            // The partner is 37 places further on, wrapping at the end: with 296 movable tiles, 0
            // goes with 37 and 260 with 1. As next stays even and 37 is odd, 148 swaps use each
            // tile once; after that the same pairs come round again.
            board->SwapTiles(movable[next % movable.size()], movable[(next + 37) % movable.size()]);
            next += 2;
            framesLeft = 12; // a swap glides for 0.2 s
        }
        // The count starts at 0, so the first iteration swaps at once. From then on one frame in
        // twelve also carries the cost of starting a swap.
        --framesLeft;
        Frame();
    }
    // The board and its tiles go with the scene, so movable must not be used past this point. The
    // renderer is shut down last, after the nodes that draw through it.
    engine::SceneManager::Reset();
    engine::RoutineScheduler::Reset();
    engine::TweenManager::KillAll();
    engine::Renderer::Shutdown();
}
// Each repetition runs the function from the top, with a new scene and board.
BENCHMARK(BM_GameScreenFrameDuringSwap)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace
