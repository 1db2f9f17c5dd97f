/*
 * Checks how VantorScreenManager picks the first screen and hands control to the menus.
 * RecordingMenus stands in for the real menus through the global ILaunchMenus instance and notes
 * each call, so a test compares one string for both the calls and their order. Build assembles the
 * canvas and activates it; Init or Launch is then called, and frames are stepped by hand where a
 * screen appears only after a transition.
 */
#include "game/ui/vantor_screen_manager.h"

#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "game/application/application_manager.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/menu_header.h"
#include "tests/support/engine_state.h"

using vantor::settings::LaunchScreens;
using vantor::ui::ILaunchMenus;
using vantor::ui::VantorScreenManager;

namespace {

constexpr float Dt = 1.0f / 60;

// Each call appends its name and a space, so an empty string means that no menu was asked for
// anything. The arguments of ShowLevelSelect are not recorded.
class RecordingMenus : public ILaunchMenus {
public:
    std::string calls;
    void Init() override { calls += "Init "; }
    void Launch() override { calls += "Launch "; }
    void ShowPackSelect() override { calls += "PackSelect "; }
    void ShowLevelSelect(vantor::data::Pack*, vantor::data::Level*, bool) override { calls += "LevelSelect "; }
    void LaunchDailyPuzzle() override { calls += "Daily "; }
    void ShowEndSequence() override { calls += "EndSequence "; }
};

class VantorScreenManagerTest : public ::testing::Test {
protected:
    RecordingMenus menus;
    spectrel::ui::MenuCanvas canvas;

    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        ILaunchMenus::SetInstance(&menus);
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture is destroyed.
        ILaunchMenus::SetInstance(nullptr);
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(false);
        engine::Log::SetEchoToStderr(true);
    }
    VantorScreenManager* Build(bool withApplication)
    {
        // The application node has to exist before the canvas is activated, because activation
        // looks for it and loads the bootstrap scene when there is none.
        if (withApplication) engine::Node::Create("Application")->AddComponent<vantor::application::ApplicationManager>();
        canvas = spectrel::ui::MenuCanvas::Build(&VantorScreenManager::Make);
        canvas.Activate();
        // Gives null if the canvas holds another kind of screen manager, which the first test
        // checks for.
        return dynamic_cast<VantorScreenManager*>(canvas.ScreenManager);
    }
    static void Frame()
    {
        engine::StepFrame(Dt);
        engine::FinishFrame();
    }
};

TEST_F(VantorScreenManagerTest, TheLaunchChoiceDecidesTheFirstScreen)
{
    struct Case {
        LaunchScreens choice;
        const char* calls; // right after Launch
    };
    const Case cases[] = {
        {LaunchScreens::Default, "Launch "},
        {LaunchScreens::PackSelect, "PackSelect "},
        {LaunchScreens::DailyPuzzle, "Daily "},
        {LaunchScreens::BoardTester, ""},
        {LaunchScreens::AllLevelsComplete, ""}, // the end sequence waits for the cover
    };
    VantorScreenManager* screens = Build(true);
    ASSERT_NE(screens, nullptr);
    // One screen manager serves all the choices, with the record cleared before each.
    // AllLevelsComplete has to stay last: its transition is still running when the loop ends, and
    // the frames below continue it.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.choice));
        menus.calls.clear();
        screens->LaunchScreenOverride = c.choice;
        screens->Launch();
        EXPECT_EQ(menus.calls, c.calls);
    }
    // The end sequence is shown once the screen is fully covered.
    for (int i = 0; i < 17; ++i) Frame();
    EXPECT_EQ(menus.calls, "");
    Frame();
    Frame();
    EXPECT_EQ(menus.calls, "EndSequence ");
    EXPECT_GT(screens->ScreenTransitioner->alpha, 0.99f) << "still covered";
}

TEST_F(VantorScreenManagerTest, LevelSelectShowsTheHeaderAndNeedsACatalogueWithAThirdCluster)
{
    VantorScreenManager* screens = Build(true);
    screens->LaunchScreenOverride = LaunchScreens::LevelSelect;
    screens->Launch();
    // The header appears even though no level can be shown: this test provides no catalogue, so
    // Launch logs the problem and leaves the menus alone.
    EXPECT_TRUE(canvas.MenuHeader->IsShowing());
    EXPECT_EQ(menus.calls, "");
    EXPECT_TRUE(engine::Log::CapturedContains("ScreenManager.Launch: the catalogue has no third cluster with a level"));
}

TEST_F(VantorScreenManagerTest, InitHandsOverToTheMenusAndTheHeaderCountsTheSessionsExperience)
{
    VantorScreenManager* screens = Build(true);
    screens->Init();
    EXPECT_EQ(menus.calls, "Init ");
    // Stops the test when Init attached no source, since the next line calls it.
    ASSERT_TRUE(bool(canvas.MenuHeader->XpSource));
    EXPECT_EQ(canvas.MenuHeader->XpSource(), 0) << "no session yet";
    EXPECT_FALSE(engine::Log::CapturedContains("---Loading bootstrap---"));
}

TEST_F(VantorScreenManagerTest, WithoutTheApplicationTheBootstrapSceneIsLoaded)
{
    bool bootstrapBuilt = false;
    // Registered before Build, because activation asks for the scene straight away. The message is
    // logged at once, while the scene itself is built in the following frame.
    engine::SceneManager::RegisterScene(0, "Bootstrap", [&] { bootstrapBuilt = true; });
    Build(false);
    EXPECT_TRUE(engine::Log::CapturedContains("---Loading bootstrap---"));
    Frame();
    EXPECT_TRUE(bootstrapBuilt);
}

} // namespace
