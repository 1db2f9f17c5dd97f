// Level select on the shipped catalogue: the live boards in their pages, what a saved state that no
// longer fits costs, hidden scores, the last visited level and the scroll to the next level to play.
#include "game/menu/level_select/level_select_screen.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_manager.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/application/content_board_def_loader.h"
#include "lib/application/content_manager.h"
#include "lib/game/board.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_factory.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/simple_scroll_snap.h"
#include "tests/support/engine_state.h"

namespace {

namespace fs = std::filesystem;
using vantor::menu::LevelSelectScreen;

// Builds the level select screen with its catalogue, player session and board cache anew for each
// test, without a game loop: time moves only when a test calls Frames. A test first changes the
// session if it needs to, then calls Open to build the list, and checks either the live pages or
// the JSON from Described.
class LevelSelectScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        // The process id keeps test processes running side by side apart. Tests within one process
        // get the same name, so the folder is emptied before use.
        folder = fs::temp_directory_path() / ("vantor-levelselect-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Both paths are in place before the managers exist, so loading that runs in the frames
        // below reads the build's StreamingAssets and saves go to the temporary folder.
        engine::Platform::SetPersistentDataPath(folder.string());
        engine::Platform::SetStreamingAssetsPath(std::string(VANTOR_BIN_DIR) + "/StreamingAssets");
        engine::Renderer::SetScreenSize(540, 960);

        engine::Node* cameraNode = engine::Node::Create("Main Camera");
        cameraNode->SetLocalPosition({0, 0, -500});
        auto* camera = cameraNode->AddComponent<engine::Camera>();
        // Half of the 960 pixel screen height set above; change the two together.
        camera->orthographicSize = 480;
        engine::Camera::SetMain(camera);

        engine::Node* managers = engine::Node::Create("Managers");
        managers->AddComponent<spectrel::application::ContentManager>();
        data = managers->AddComponent<vantor::data::DataManager>();
        sessions = managers->AddComponent<vantor::session::SessionManager>();
        managers->AddComponent<spectrel::game::BoardFactory>();
        cache = managers->AddComponent<spectrel::game::BoardCache>();
        // Static because the cache keeps a pointer to it: a local would be gone when SetUp
        // returns, while the tests still load boards.
        static spectrel::application::ContentBoardDefLoader loader;
        cache->Loader = &loader;
        cache->BoardContainer = engine::Node::Create("BoardContainer");
        // Gives loading up to 600 steps of 1/60 s, ten simulated seconds, and stops as soon as the
        // data is ready.
        for (int i = 0; i < 600 && !data->IsReady; ++i) Frames(1);
        // A fatal failure in SetUp skips the test body, but TearDown still runs and cleans up.
        ASSERT_TRUE(data->IsReady) << "the shipped catalogue did not load";
        sessions->PlayerSession = std::make_shared<vantor::session::VantorPlayerSession>();

        canvas = spectrel::ui::MenuCanvas::Build();
        screen = LevelSelectScreen::Build(canvas.ScreensContainer);
        canvas.Activate();
        screen->Show();
        pack = data->GetPack("p001");
        ASSERT_NE(pack, nullptr);
        // The paging test needs four: it starts on index 0, skips the solved 1, lands on 2, and
        // then needs a last level that is a different one.
        ASSERT_GE(pack->Levels.size(), 4u);
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Platform::Reset();
        engine::Log::SetEchoToStderr(true);
        // With an error code, a failed removal is ignored instead of throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            engine::StepFrame(1.0f / 60);
            engine::FinishFrame();
        }
    }
    // Init is a routine that goes on over several frames, so it is started on the screen and
    // stepped until it ends. Passing null names no starting level. The page count must equal the
    // level count even on a second call, so a rebuilt list may not keep its old pages.
    void Open(vantor::data::Level* startingLevel)
    {
        engine::RoutineHandle init = screen->StartRoutine(screen->Init(pack, startingLevel));
        for (int i = 0; i < 600 && init.IsRunning(); ++i) Frames(1);
        ASSERT_FALSE(init.IsRunning()) << "the list never finished building";
        ASSERT_EQ(screen->Pages().size(), pack->Levels.size());
    }

    // The list as it describes itself to the script driver's dump.
    nlohmann::ordered_json Described() const
    {
        nlohmann::ordered_json dump;
        screen->Describe(dump);
        return dump["levelList"];
    }

    fs::path folder;
    spectrel::ui::MenuCanvas canvas;
    vantor::data::DataManager* data = nullptr;
    vantor::session::SessionManager* sessions = nullptr;
    spectrel::game::BoardCache* cache = nullptr;
    LevelSelectScreen* screen = nullptr;
    vantor::data::Pack* pack = nullptr;
};

TEST_F(LevelSelectScreenTest, EveryPageHoldsItsLevelsBoardInsideItsPreviewAndTheListOpensOnTheGivenLevel)
{
    Open(&pack->Levels[2]);
    EXPECT_EQ(screen->CurrentLevel(), &pack->Levels[2]);
    for (auto* item : screen->Pages()) {
        ASSERT_NE(item->Board, nullptr) << item->Level->Id;
        // The page must show the very board the cache holds, not a second copy.
        EXPECT_EQ(cache->GetBoard(item->Level->Id), item->Board);
    }
    const auto list = Described();
    // Pages count from zero, so Levels[2] is page 2.
    EXPECT_EQ(list["page"], 2);
    ASSERT_EQ(list["pages"].size(), pack->Levels.size());
    for (const auto& page : list["pages"]) {
        EXPECT_EQ(page["preview"], "scores") << "scores show in a pack that uses them: " << page;
        EXPECT_TRUE(page["scoresShown"].get<bool>()) << page;
        EXPECT_TRUE(page["board"].get<bool>()) << page;
    }
    // At rest the showing page's board lies inside its preview rectangle.
    Frames(2);
    auto* shown = screen->Pages()[2];
    const engine::Rect area = vantor::menu::BoardWorldRectOf(shown->PreviewRect());
    const engine::Bounds bounds = shown->Board->GetWorldBounds();
    // One world unit of slack on each side absorbs rounding: an area from 100 with width 300
    // accepts bounds from 99 to 401.
    EXPECT_GE(bounds.min().x, area.x - 1);
    EXPECT_LE(bounds.max().x, area.x + area.width + 1);
    EXPECT_GE(bounds.min().y, area.y - 1);
    EXPECT_LE(bounds.max().y, area.y + area.height + 1);
}

TEST_F(LevelSelectScreenTest, ASavedStateThatNoLongerFitsTheBoardIsDropped)
{
    spectrel::session::LevelState stale;
    // A name no board tile has, so this state cannot be applied. It is saved before Open because
    // building the list is what must find and drop it.
    stale.TileStates["no-such-shape"] = {1, 0};
    stale.Moves = 4;
    sessions->SaveLevelState(pack->Levels[0].Id, stale);
    Open(nullptr);
    EXPECT_EQ(sessions->GetLevelState(pack->Levels[0].Id), nullptr);
}

TEST_F(LevelSelectScreenTest, HiddenScoresGiveTheBoardTheTallPreviewAndHideTheScoreRow)
{
    // Set before Open, so the pages are built with scores already hidden.
    sessions->PlayerSession->ScoresHidden = true;
    Open(nullptr);
    const auto list = Described(); // kept: a range over a member of a temporary reads freed memory
    for (const auto& page : list["pages"]) {
        EXPECT_EQ(page["preview"], "tall") << page;
        EXPECT_FALSE(page["scoresShown"].get<bool>()) << page;
    }
}

TEST_F(LevelSelectScreenTest, PagingRecordsTheLastVisitedLevelAndScrollingOnSkipsSolvedLevels)
{
    sessions->CompleteLevel(pack->Levels[1], 9);
    Open(&pack->Levels[0]);
    // The next level to play after the first is the third: the second is solved.
    engine::RoutineHandle scroll = screen->StartRoutine(screen->ScrollToNextIncompleteLevel());
    // Waits at most two simulated seconds for the routine; the 30 frames after it let the page
    // settle before the current and last visited levels are read.
    for (int i = 0; i < 120 && scroll.IsRunning(); ++i) Frames(1);
    Frames(30);
    EXPECT_EQ(screen->CurrentLevel(), &pack->Levels[2]);
    EXPECT_EQ(sessions->GetLastVistedLevelPerPack(pack->Id), pack->Levels[2].Id);

    // On the last page there is nowhere further to go.
    Open(&pack->Levels.back());
    Frames(5);
    scroll = screen->StartRoutine(screen->ScrollToNextIncompleteLevel());
    // A fixed second of frames, whether or not the routine ends sooner: a wrong scroll would have
    // time to show.
    Frames(60);
    EXPECT_EQ(screen->CurrentLevel(), &pack->Levels.back());
}

} // namespace
