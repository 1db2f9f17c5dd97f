/*
 * Tests the cache that builds boards, keeps them under string keys, shows or hides them and lets
 * go of them. Definitions reach it directly through CreateAndRegister or by name through
 * LoadAndRegister, which runs as a routine and asks the cache's Loader. Refusals show in a null
 * result or a missing key, and often in a captured log line. Destroyed boards remain in the scene
 * until the end of the frame, so tests step frames before counting what is left.
 */
#include "lib/game/board_cache.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/app/frame.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "lib/data/board_def_asset.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/game_manager.h"
#include "tests/lib/game/board_construction_fixture.h"

namespace spectrel::game::testing {
namespace {

using engine::Node;

// Hands out definitions from memory, one frame after being asked, as an archive load would.
class FakeLoader : public IBoardDefLoader {
public:
    std::map<std::string, data::BoardDef> defs;
    std::vector<std::string> asked;
    // `name` is taken by value because the coroutine is still suspended after its caller has moved
    // on. An unknown name ends in a callback with null, and a known one in a fresh copy, so the
    // receiver cannot alter `defs`.
    engine::Routine LoadBoardDef(std::string name, std::function<void(std::shared_ptr<data::BoardDef>)> callback) override
    {
        // Recorded before the wait and the lookup, so names without a definition are listed too.
        asked.push_back(name);
        co_await engine::Wait::NextFrame();
        auto it = defs.find(name);
        callback(it == defs.end() ? nullptr : std::make_shared<data::BoardDef>(it->second));
    }
};

class BoardCacheTest : public BoardConstructionTest {
protected:
    void RunFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            engine::StepFrame(1.0f / 60);
            engine::FinishFrame();
        }
    }
    // Counts nodes in the scene, not keys: a board that was refused or forgotten still counts
    // until its node is destroyed.
    int BoardsBuilt() const { return cache->BoardContainer->childCount(); }
};

TEST_F(BoardCacheTest, RegisterRefusesBlankKeysMissingBoardsAndDuplicates)
{
    data::BoardDef def = GridDef(2, 2);
    Board* board = cache->CreateAndRegister("level-1", &def, nullptr, false, nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(cache->HasKey("level-1"));
    EXPECT_EQ(cache->GetBoard("level-1"), board);

    EXPECT_EQ(cache->Register("   ", board), nullptr);
    EXPECT_EQ(cache->Register("", board), nullptr);
    EXPECT_EQ(cache->Register("other", nullptr), nullptr);
    engine::Log::ClearCaptured();
    // A taken key is refused even for the same board, and GetBoards below shows that the first
    // entry stays as it was.
    EXPECT_EQ(cache->Register("level-1", board), nullptr);
    EXPECT_TRUE(engine::Log::CapturedContains("BoardCache.already has a board called level-1"));
    EXPECT_EQ(cache->GetBoards(), std::vector<Board*>{board});

    engine::Log::ClearCaptured();
    EXPECT_EQ(cache->GetBoard("missing"), nullptr);
    EXPECT_TRUE(engine::Log::CapturedContains("BoardCache. Couldn't find a board called missing"));
}

TEST_F(BoardCacheTest, CreateAndRegisterWithATakenKeyBuildsNothing)
{
    data::BoardDef def = GridDef(2, 2);
    ASSERT_NE(cache->CreateAndRegister("k", &def, nullptr, false, nullptr), nullptr);
    ASSERT_EQ(BoardsBuilt(), 1);
    engine::Log::ClearCaptured();
    EXPECT_EQ(cache->CreateAndRegister("k", &def, nullptr, false, nullptr), nullptr);
    EXPECT_EQ(BoardsBuilt(), 1);
    // A taken key is an ordinary outcome: one info line and no error. The size is asserted because
    // element 0 is read next.
    ASSERT_EQ(engine::Log::Captured().size(), 1u);
    EXPECT_EQ(engine::Log::Captured()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(engine::Log::Captured()[0].message, "BoardCache.already has a board called k");

    // A blank key is refused after the build; the orphan board does not stay in the scene.
    EXPECT_EQ(cache->CreateAndRegister("  ", &def, nullptr, false, nullptr), nullptr);
    RunFrames(1);
    EXPECT_EQ(BoardsBuilt(), 1);
}

TEST_F(BoardCacheTest, WithoutAFactoryNothingIsBuilt)
{
    // From here on the fixture's `factory` and `cache` pointers dangle, so the test works through
    // `lone`.
    engine::SceneManager::Reset(); // the factory and the cache are gone
    ASSERT_EQ(BoardFactory::Instance(), nullptr);
    BoardCache* lone = Node::Create("Cache")->AddComponent<BoardCache>();
    data::BoardDef def = GridDef(2, 2);
    engine::Log::ClearCaptured();
    EXPECT_EQ(lone->CreateAndRegister("k", &def, nullptr, false, nullptr), nullptr);
    EXPECT_TRUE(engine::Log::CapturedContains("BoardCache.CreateAndRegister: BoardFactory.Instance is null"));
    EXPECT_EQ(ErrorCount(), 1);
    EXPECT_FALSE(lone->HasKey("k"));
}

TEST_F(BoardCacheTest, SavedStateIsRestoredOnlyWhenItFits)
{
    data::BoardDef def = GridDef(3, 1); // three movable squares
    session::LevelState saved;
    // Element i is the place of tile i: tile 0 goes to place 2, tile 1 to place 0 and tile 2 to
    // place 1. That is why tile 0 must end up at the solved position of tile 2.
    saved.TileStates["Square"] = {2, 0, 1};
    saved.Moves = 4;
    Board* board = cache->CreateAndRegister("fits", &def, &saved, true, nullptr);
    ASSERT_NE(board, nullptr);
    const auto& tiles = board->BoardTilesByType().at("Square");
    EXPECT_EQ(tiles[0]->CurrentPositionIndex, 2);
    EXPECT_EQ(tiles[1]->CurrentPositionIndex, 0);
    EXPECT_EQ(tiles[0]->CurrentPositionOnBoard, tiles[2]->SolvedPositionOnBoard);
    // A secret board with a saved state keeps its colours.
    for (BoardTile* t : board->ActiveBoardTiles()) EXPECT_TRUE(t->MeshRenderer->IsEnabled());

    struct Case {
        std::string name;
        session::LevelState state;
    };
    session::LevelState shorter, extraType, otherType;
    // Three ways not to fit a board of three squares: too few entries, a fitting list beside a
    // type the board lacks, and the right number of entries under the wrong type.
    shorter.TileStates["Square"] = {1, 0};
    extraType.TileStates["Square"] = {0, 1, 2};
    extraType.TileStates["Tri"] = {0};
    otherType.TileStates["Tri"] = {0, 1, 2};
    int n = 0;
    for (const Case& c : {Case{"shorter list", shorter}, Case{"extra type", extraType}, Case{"other type", otherType}}) {
        SCOPED_TRACE(c.name);
        // Each case needs its own key, bad0 to bad2, because a taken key builds nothing.
        Board* b = cache->CreateAndRegister("bad" + std::to_string(n++), &def, &c.state, true, nullptr);
        ASSERT_NE(b, nullptr);
        for (BoardTile* t : b->ActiveBoardTiles()) {
            // An unfit state is dropped as a whole and the board is treated as one without a
            // state: solved, and as a secret with outlines but no fill.
            EXPECT_TRUE(t->IsSolved());
            EXPECT_FALSE(t->MeshRenderer->IsEnabled()); // painted secret
            EXPECT_TRUE(t->LineRenderer->IsEnabled());
        }
    }
    // Not secret, no state: solved and coloured.
    Board* plain = cache->CreateAndRegister("plain", &def, nullptr, false, nullptr);
    for (BoardTile* t : plain->ActiveBoardTiles()) EXPECT_TRUE(t->MeshRenderer->IsEnabled());
}

TEST_F(BoardCacheTest, LoadAndRegisterWaitsForTheLoaderAndReportsMissingDefinitions)
{
    FakeLoader loader;
    loader.defs["grid"] = GridDef(2, 2);
    // The cache holds a plain pointer to this local loader, so both loads have to finish before
    // the test returns.
    cache->Loader = &loader;

    auto handle = cache->StartRoutine(cache->LoadAndRegister("L1", "grid", nullptr, false, nullptr));
    EXPECT_FALSE(cache->HasKey("L1")); // the definition arrives next frame
    // The loader waits one frame; the second leaves time for the outer routine to finish.
    RunFrames(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(cache->HasKey("L1"));

    engine::Log::ClearCaptured();
    cache->StartRoutine(cache->LoadAndRegister("L2", "nowhere", nullptr, false, nullptr));
    RunFrames(2);
    EXPECT_FALSE(cache->HasKey("L2"));
    EXPECT_TRUE(engine::Log::CapturedContains("BoardCache.LoadAndRegister: failed to load BoardDef nowhere"));
    EXPECT_EQ(loader.asked, (std::vector<std::string>{"grid", "nowhere"}));
}

TEST_F(BoardCacheTest, WithoutALoaderNothingIsReadFromTheWorkingFolder)
{
    // A definition lying in the working folder must not be picked up by a cache nobody gave a loader.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(::testing::TempDir());
    ASSERT_TRUE(data::BoardDefAsset::Save(GridDef(2, 1), "stray_board.json"));
    cache->Loader = nullptr;
    engine::Log::ClearCaptured();
    cache->StartRoutine(cache->LoadAndRegister("S", "stray_board", nullptr, false, nullptr));
    // The working folder is still the one with the stray file here, so a fallback to relative
    // paths would find it and register the board.
    RunFrames(2);
    std::filesystem::remove("stray_board.json");
    // The working folder belongs to the whole process, so it is restored before the checks.
    std::filesystem::current_path(before);
    EXPECT_FALSE(cache->HasKey("S"));
    EXPECT_TRUE(engine::Log::CapturedContains("BoardCache.LoadAndRegister: no board loader for BoardDef stray_board"));
}

TEST_F(BoardCacheTest, FileLoaderReadsDefinitionFilesAndRefusesPaths)
{
    const std::string folder = ::testing::TempDir();
    data::BoardDef def = GridDef(2, 1);
    ASSERT_TRUE(data::BoardDefAsset::Save(def, folder + "/cache_test_board.json"));
    BoardDefFileLoader loader(folder);
    cache->Loader = &loader;
    cache->StartRoutine(cache->LoadAndRegister("F", "cache_test_board", nullptr, false, nullptr));
    // No frame is run in between: with the file loader the routine must have finished by the time
    // StartRoutine returns.
    Board* board = cache->GetBoard("F");
    ASSERT_NE(board, nullptr);
    // The node is named after the definition's `name`, here the file stem, not after the key or
    // `Name`.
    EXPECT_EQ(board->ParentContainer->name, "cache_test_board_Parent");
    std::remove((folder + "/cache_test_board.json").c_str());

    engine::Log::ClearCaptured();
    // A name with a path separator could lead out of the folder or into a subfolder, so Load gives
    // null for both.
    EXPECT_EQ(loader.Load("../etc/passwd"), nullptr);
    EXPECT_EQ(loader.Load("a/b"), nullptr);
    EXPECT_TRUE(engine::Log::CapturedContains("refused board asset name"));
}

TEST_F(BoardCacheTest, ShowingAndForgettingBoards)
{
    data::BoardDef def = GridDef(2, 1);
    Board* a = cache->CreateAndRegister("a", &def, nullptr, false, nullptr);
    Board* b = cache->CreateAndRegister("b", &def, nullptr, false, nullptr);
    cache->JustShow("b");
    EXPECT_FALSE(a->ParentContainer->activeSelf());
    EXPECT_TRUE(b->ParentContainer->activeSelf());
    cache->ShowAll(true);
    EXPECT_TRUE(a->ParentContainer->activeSelf());
    cache->ShowAll(false);
    EXPECT_FALSE(b->ParentContainer->activeSelf());

    cache->UnregisterAll();
    EXPECT_TRUE(cache->GetBoards().empty());
    EXPECT_EQ(BoardsBuilt(), 2); // destroyed at the end of the frame
    RunFrames(1);
    EXPECT_EQ(BoardsBuilt(), 0);
    // A fresh board under a key used before.
    EXPECT_NE(cache->CreateAndRegister("a", &def, nullptr, false, nullptr), nullptr);
}

TEST_F(BoardCacheTest, ForgottenBoardsAreLetGoOfByTheGameAndItsInput)
{
    // The daily puzzles drop their boards while the game screen still shows for a few frames: a
    // board left attached to the input was read after it was freed (a pinch had switched the
    // zoom's follow on).
    data::BoardDef def = GridDef(2, 1);
    Board* played = cache->CreateAndRegister("played", &def, nullptr, false, nullptr);
    auto* manager = Node::Create("GameManager")->AddComponent<GameManager>();
    auto* input = Node::Create("Input")->AddComponent<BoardInputManager>();
    manager->BoardInputManager = input;
    manager->CurrentBoard = played;
    input->AttachBoard(played);
    RunFrames(1);
    // Set by hand in place of touch input; both point at tiles that UnregisterAll is about to
    // destroy.
    input->DraggedTile = played->BoardTiles().front(); // a finger still on one of its tiles
    input->SwapCandidate = played->BoardTiles().back();
    // The pointers are checked with no frame in between, because they must be null before the end
    // of the frame frees the tiles.
    cache->UnregisterAll();
    EXPECT_EQ(manager->CurrentBoard, nullptr);
    EXPECT_EQ(input->AttachedBoard(), nullptr);
    EXPECT_EQ(input->DraggedTile, nullptr);
    EXPECT_EQ(input->SwapCandidate, nullptr);
    RunFrames(2); // the board is freed at the end of the frame; the input goes on without it

    // Attaching the next board lets go of a tile held on the one before.
    Board* next = cache->CreateAndRegister("next", &def, nullptr, false, nullptr);
    Board* after = cache->CreateAndRegister("after", &def, nullptr, false, nullptr);
    input->AttachBoard(next);
    input->DraggedTile = next->BoardTiles().front();
    input->AttachBoard(after);
    EXPECT_EQ(input->DraggedTile, nullptr);
}

} // namespace
} // namespace spectrel::game::testing
