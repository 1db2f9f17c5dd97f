/*
 * Checks that a board definition is found by name in the content archive and that each request is
 * answered exactly once, with null when there is nothing usable. A test writes an archive into a
 * temporary streaming folder, or leaves the folder empty, and Load runs the loader's routine on a
 * ContentManager until it ends.
 */
#include "lib/application/content_board_def_loader.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/content/archive_writer.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/application/content_manager.h"
#include "lib/data/board_def_asset.h"
#include "tests/support/engine_state.h"

using namespace spectrel::application;
using spectrel::data::BoardDef;

namespace {

class ContentBoardDefLoaderTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    ContentManager* manager = nullptr;

    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        // The process id keeps test runs going on side by side out of each other's folder; the
        // removal below clears what an earlier process with the same id may have left.
        folder = std::filesystem::temp_directory_path() / ("vantor_boarddef_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::Platform::SetStreamingAssetsPath(folder.string());
        manager = engine::Node::Create("Content")->AddComponent<ContentManager>();
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Platform::Reset();
        std::filesystem::remove_all(folder);
    }

    // Loads through the loader; the number of callbacks and the definition delivered.
    std::pair<int, std::shared_ptr<BoardDef>> Load(const std::string& name)
    {
        ContentBoardDefLoader loader;
        int calls = 0;
        std::shared_ptr<BoardDef> def;
        // The callback writes to local variables by reference, so the routine has to end before
        // Load returns. Counting the calls tells a null answer from no answer at all.
        auto handle = manager->StartRoutine(loader.LoadBoardDef(name, [&](std::shared_ptr<BoardDef> d) {
            ++calls;
            def = d;
        }));
        // Ten frames are the limit, so a loader that never finishes fails the check below instead
        // of hanging the run.
        for (int i = 0; i < 10 && handle.IsRunning(); ++i) {
            engine::StepFrame(1.0f / 60);
            engine::FinishFrame();
        }
        EXPECT_FALSE(handle.IsRunning());
        return {calls, def};
    }
};

// Three unit squares side by side at x = 0, 1 and 2, sharing one shape; only the first has its
// last field set to true.
BoardDef Square()
{
    BoardDef def;
    def.Name = "square";
    spectrel::data::ShapeDef shape;
    shape.Type = "sq";
    shape.Vertices = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    def.Shapes.push_back(shape);
    for (int i = 0; i < 3; ++i) def.Tiles.push_back({"sq", {float(i), 0}, 0, i == 0});
    def.ColorRect = engine::Rect(0, 0, 3, 1);
    return def;
}

TEST_F(ContentBoardDefLoaderTest, BoardsLoadByAssetNameAndMissingOnesComeBackAsNone)
{
    engine::ArchiveWriter writer;
    writer.AddText("BoardDef/square.json", spectrel::data::BoardDefAsset::Write(Square()));
    // This is valid JSON, but Shapes is a number instead of a list, so the failure comes from
    // reading the definition and not from parsing the text.
    writer.AddText("BoardDef/broken.json", R"({"Name": "broken", "Shapes": 3})");
    // The manager already exists at this point, so the archive has to be looked up when a board is
    // requested, not when the manager is created.
    ASSERT_TRUE(writer.Write((folder / "gamecontent").string()));

    auto [calls, def] = Load("square");
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->name, "square");
    EXPECT_EQ(def->Tiles.size(), 3u);
    EXPECT_EQ(def->CalculatePerfectScore(), 1);

    // Three ways to fail share one result: no such entry, an unreadable entry, and a name that
    // tries to climb out of the board folder.
    for (const char* name : {"absent", "broken", "../gamecontent"}) {
        auto [c, d] = Load(name);
        EXPECT_EQ(c, 1) << name;
        EXPECT_EQ(d, nullptr) << name;
    }
}

TEST_F(ContentBoardDefLoaderTest, WithoutAnArchiveTheCacheStillGetsAnAnswer)
{
    // The folder is empty here. The callback must still come, or whoever waits for the board would
    // wait for ever.
    auto [calls, def] = Load("square");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(def, nullptr);
}

} // namespace
