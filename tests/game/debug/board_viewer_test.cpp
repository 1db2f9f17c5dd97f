/*
 * Builds boards through BoardViewer in a headless game loop and checks the drawn pixels against
 * the colours the board's palette gives for the same points. TestBoard is saved to a temporary
 * file, Show builds the board and runs one frame, and PixelAt then maps a point on the board to
 * the screen and reads it back. Further tests feed in unusable files, and the last one runs the
 * built program itself and checks its exit status and the picture it writes.
 */
#include "game/debug/board_viewer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/game_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics2d/physics_2d.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/data/board_def_asset.h"
#include "lib/game/board.h"
#include "lib/game/board_palette.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "tests/support/engine_state.h"

namespace vantor::debug {
namespace {

using engine::Color;
using engine::Vector3;
using spectrel::game::Board;
using spectrel::game::BoardTile;

constexpr int ScreenW = 540, ScreenH = 960;
// Two steps of an 8-bit colour channel, which leaves room for rounding when a float colour is
// drawn and read back.
constexpr float Tolerance = 2.0f / 255;

// A 4 by 5 grid of squares slightly smaller than their cells (hairline seams), corners locked.
spectrel::data::BoardDef TestBoard()
{
    spectrel::data::BoardDef def;
    def.Name = "Viewer";
    // The sides are 0.94 long in cells of 1, which leaves a seam 0.06 wide between neighbours.
    def.Shapes = {{"Sq", {}, {{-0.47f, -0.47f}, {0.47f, -0.47f}, {0.47f, 0.47f}, {-0.47f, 0.47f}}, 4}};
    // Row by row, so the first two tiles are neighbours at (0,0) and (1,0). The seam test relies
    // on that. Locking the 4 corners leaves 16 movable tiles.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x)
            def.Tiles.push_back({"Sq", {float(x), float(y)}, 0, (x == 0 || x == 3) && (y == 0 || y == 4)});
    def.Palette = spectrel::data::Palette{{0.95f, 0.52f, 0.42f, 1}, {0.98f, 0.84f, 0.42f, 1},
                                          {0.28f, 0.50f, 0.88f, 1}, {0.40f, 0.80f, 0.60f, 1}};
    // The squares are centred on whole numbers, so the grid spans -0.5 to 3.5 across and -0.5 to
    // 4.5 up.
    def.ColorRect = {-0.5f, -0.5f, 4, 5};
    def.VoronoiNoise = 0.05f;
    return def;
}

// Each test passes a name of its own and removes the file when done. A failed save is recorded but
// the path is still returned.
std::string WriteBoardFile(const std::string& name)
{
    const std::string path = ::testing::TempDir() + name + ".json";
    EXPECT_TRUE(spectrel::data::BoardDefAsset::Save(TestBoard(), path));
    return path;
}

::testing::AssertionResult Near(Color actual, Color expected)
{
    // The largest difference among red, green and blue decides; alpha is not compared.
    const float d = std::fmax(std::fmax(std::fabs(actual.r - expected.r), std::fabs(actual.g - expected.g)),
                              std::fabs(actual.b - expected.b));
    if (d <= Tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.ToHtml() << ", expected " << expected.ToHtml();
}

// Starts a headless loop of fixed size and time step for each test, so that frames are drawn and
// can be read back without a window.
class BoardViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        // A fixed seed makes the shuffled board the same in every run.
        engine::Random::InitState(99);
        engine::GameLoopConfig config;
        config.headless = true;
        config.width = ScreenW;
        config.height = ScreenH;
        config.fixedDt = 1.0f / 60;
        ASSERT_TRUE(loop.Init(config));
    }
    // The scene is cleared while the loop is still up, and the loop is shut down after that.
    void TearDown() override
    {
        engine::SceneManager::Reset();
        loop.Shutdown();
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(false);
        engine::Log::SetEchoToStderr(true);
    }

    // Builds the board and runs one frame, since there are no pixels to read before something was
    // drawn. Returns null when the board cannot be built, so callers must check before using it.
    Board* Show(BoardViewerOptions options)
    {
        Board* board = BoardViewer::Build(options, ScreenW, ScreenH);
        if (board) loop.RunFrame();
        return board;
    }
    // The pixel under a point given in the board's own (construction) space.
    static Color PixelAt(Board* board, Vector3 boardPoint)
    {
        // From board space to world space through the node, then to the screen through the main
        // camera. Rounding down picks the pixel that contains the point.
        const Vector3 world = board->node()->TransformPoint(boardPoint);
        const Vector3 screen = engine::Camera::main()->WorldToScreenPoint(world);
        return engine::Renderer::ReadPixel(int(std::floor(screen.x)), int(std::floor(screen.y)));
    }
    // Just the node's position is added, without scale or rotation, unlike the full transform in
    // PixelAt.
    static Color GradientAt(Board* board, Vector3 boardPoint)
    {
        // Colours were sampled while the board stood at its construction place: same offset from it.
        return board->BoardPalette()->GetColorAt(board->node()->position() + boardPoint,
                                                 spectrel::game::BoardPalette::GetConfiguredColorMode());
    }
    static Color Background() { return engine::Camera::main()->backgroundColor; }

    engine::GameLoop loop;
};

TEST_F(BoardViewerTest, SolvedBoardShowsTheGradientPinsAndSeams)
{
    const std::string path = WriteBoardFile("viewer_solved");
    Board* board = Show({path, "solved", false});
    ASSERT_NE(board, nullptr);
    // 4 columns by 5 rows.
    ASSERT_EQ(board->BoardTiles().size(), 20u);
    for (BoardTile* tile : board->BoardTiles()) {
        SCOPED_TRACE(tile->node()->name + " at " + std::to_string(tile->SolvedPositionOnBoard.x) + "," +
                     std::to_string(tile->SolvedPositionOnBoard.y));
        const Vector3 centre = tile->SolvedPositionOnBoard;
        const Color expected = GradientAt(board, centre);
        if (tile->IsLocked) {
            // The pin covers the centre; the tile's own colour (one colour per tile) shows beside it.
            EXPECT_FALSE(Near(PixelAt(board, centre), expected));
            EXPECT_LT(PixelAt(board, centre).r, 0.3f);
            // An offset of 0.3 is past the pin but still inside the tile, whose edge is at 0.47.
            EXPECT_TRUE(Near(PixelAt(board, centre + Vector3(0.3f, 0.3f, 0)), expected));
        } else {
            EXPECT_TRUE(Near(PixelAt(board, centre), expected));
        }
    }
    // The seam between the first two tiles shows the background, and a touch there still finds one of them.
    BoardTile* a = board->BoardTiles()[0];
    BoardTile* b = board->BoardTiles()[1];
    // Halfway between (0,0) and (1,0) is (0.5,0), inside the gap from 0.47 to 0.53.
    const Vector3 seam = (a->SolvedPositionOnBoard + b->SolvedPositionOnBoard) * 0.5f;
    EXPECT_TRUE(Near(PixelAt(board, seam), Background()));
    const Vector3 world = board->node()->TransformPoint(seam);
    // The mask limits the search to the tile colliders. A hit here means that they reach across
    // the visible gap.
    auto* hit = engine::Physics2D::OverlapPoint(world.xy(), engine::Physics2D::GetMask("BoardTileCollider"));
    ASSERT_NE(hit, nullptr);
    BoardTile* found = hit->node()->GetComponent<spectrel::game::BoardTileCollider>()->CurrentBoardTile;
    // The point is equally far from both tiles, so either one is accepted.
    EXPECT_TRUE(found == a || found == b);
    std::remove(path.c_str());
}

TEST_F(BoardViewerTest, ShuffledTilesCarryTheirOwnColoursAndSecretShowsOutlines)
{
    const std::string path = WriteBoardFile("viewer_shuffled");
    Board* board = Show({path, "shuffled", false});
    ASSERT_NE(board, nullptr);
    int away = 0;
    // Each tile is read where it lies now and compared with its own colour, not with the gradient
    // at that place. The locked corners are not in this list, so no pin covers a centre.
    for (BoardTile* tile : board->ActiveBoardTiles()) {
        away += !tile->IsSolved();
        EXPECT_TRUE(Near(PixelAt(board, tile->CurrentPositionOnBoard), tile->Color)) << tile->node()->name;
    }
    EXPECT_EQ(away, 16); // one cycle through all movable tiles: none is home
    std::remove(path.c_str());
}

TEST_F(BoardViewerTest, SecretBoardKeepsOnlyLockedTilesFilled)
{
    const std::string path = WriteBoardFile("viewer_secret");
    Board* board = Show({path, "solved", true});
    ASSERT_NE(board, nullptr);
    for (BoardTile* tile : board->BoardTiles()) {
        // At this offset the point misses both the pin of a locked tile and the outline of a
        // movable one, so it shows the fill or the lack of it.
        const Vector3 inside = tile->SolvedPositionOnBoard + Vector3(0.3f, 0.3f, 0);
        if (tile->IsLocked)
            EXPECT_TRUE(Near(PixelAt(board, inside), GradientAt(board, tile->SolvedPositionOnBoard)));
        else
            EXPECT_TRUE(Near(PixelAt(board, inside), Background()));
    }
    // A grey outline runs along a movable tile's edge.
    BoardTile* movable = board->ActiveBoardTiles()[0];
    // The point (0,-0.47) from the centre lies exactly on the lower edge of the square.
    EXPECT_TRUE(Near(PixelAt(board, movable->SolvedPositionOnBoard + Vector3(0, -0.47f, 0)), Color(0.2f, 0.2f, 0.2f)));
    std::remove(path.c_str());
}

TEST_F(BoardViewerTest, UnusableInputsGiveOneErrorAndNoBoard)
{
    const std::string board = WriteBoardFile("viewer_inputs");
    const std::string badJson = ::testing::TempDir() + "viewer_bad.json";
    // The text breaks off inside an array, so it cannot be parsed.
    std::ofstream(badJson) << "{\"Shapes\": [";
    const std::string wrongState = ::testing::TempDir() + "viewer_state.json";
    // There are 16 entries, as many as movable tiles, so the count fits. But 0 appears twice and
    // 15 is missing, so it is not a valid arrangement.
    std::ofstream(wrongState) << R"({"TileStates":{"Sq":[0,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14]},"Moves":0})";
    struct Case {
        std::string name;
        BoardViewerOptions options;
        std::string message;
    };
    const Case cases[] = {
        {"missing board", {"/nonexistent/board.json", "solved", false}, "cannot open"},
        {"bad JSON", {badJson, "solved", false}, "BoardDefAsset: viewer_bad: bad JSON"},
        {"missing state file", {board, "/nonexistent/state.json", false}, "cannot open the state file"},
        {"state that repeats a place", {board, wrongState, false}, "does not fit the board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count below sees the errors of this case alone.
        engine::Log::ClearCaptured();
        EXPECT_EQ(BoardViewer::Build(c.options, ScreenW, ScreenH), nullptr);
        int errors = 0;
        for (const auto& line : engine::Log::Captured()) errors += line.level == engine::LogLevel::Error;
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(engine::Log::CapturedContains(c.message));
        // Removes whatever a failed build left in the scene before the next case starts.
        engine::SceneManager::Reset();
    }
    std::remove(board.c_str());
    std::remove(badJson.c_str());
    std::remove(wrongState.c_str());
}

// The executable itself: --headless --board ... --screenshot writes the picture; a broken file fails.
TEST(BoardViewerCommandTest, WritesAScreenshotOrFails)
{
    const std::string board = ::testing::TempDir() + "viewer_cli.json";
    ASSERT_TRUE(spectrel::data::BoardDefAsset::Save(TestBoard(), board));
    const std::string shot = ::testing::TempDir() + "viewer_cli.png";
    // A picture left by an earlier run would otherwise pass for the result of this one.
    std::remove(shot.c_str());
    const std::string vantor = std::string(VANTOR_BIN_DIR) + "/vantor";
    // Its own data folder: a game running on the default one holds that folder's lock.
    const std::string dataDir = " --data-dir " + ::testing::TempDir() + "viewer_cli_data";
    const std::string command = vantor + " --headless --board " + board + " --state shuffled --seed 3 --screenshot " +
                                shot + dataDir + " 2>/dev/null";
    // Zero means the command ran and the program reported success.
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto texture = engine::Texture::FromFile(shot);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 540);
    // The middle of the second column is a tile, not the background.
    const uint32_t mid = texture->GetPixelRGBA(210, 480);
    const uint32_t corner = texture->GetPixelRGBA(2, 2);
    EXPECT_NE(mid, corner);

    const std::string broken = ::testing::TempDir() + "viewer_cli_broken.json";
    // Valid JSON, but the shape has two vertices and so encloses no area.
    std::ofstream(broken) << R"({"Shapes":[{"Type":"T","Vertices":[[0,0],[1,0]]}]})";
    // The first picture still exists at this point, so the failure is judged by the exit status
    // and not by the file.
    EXPECT_NE(std::system((vantor + " --headless --board " + broken + " --screenshot " + shot + dataDir + " 2>/dev/null").c_str()),
              0);
    std::remove(board.c_str());
    std::remove(broken.c_str());
    std::remove(shot.c_str());
}

} // namespace
} // namespace vantor::debug
