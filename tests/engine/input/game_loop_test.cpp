/*
 * Drives a headless GameLoop one frame at a time and checks that injected input reaches components
 * and buttons, that the camera's background is drawn, and that a windowed start without a display
 * is refused. Input is queued first and becomes visible to components in a following RunFrame, so
 * the order of injecting and running is part of each test. Input, Renderer, Time and Log hold
 * process-wide state, so the fixture shuts its loop down and then resets them for the next test.
 */
#include "engine/app/game_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/engine/render/headless_support.h"
#include "tests/support/engine_state.h"

using namespace engine;

namespace {

// Adds one entry per touch per frame to a vector that the test owns, so that vector must live as
// long as the component updates.
struct TouchRecorder : Component {
    std::vector<std::pair<TouchPhase, int>>* seen;
    explicit TouchRecorder(std::vector<std::pair<TouchPhase, int>>* s) : seen(s) {}
    void Update() override
    {
        for (const Touch& t : Input::touches()) seen->push_back({t.phase, t.tapCount});
    }
};

class GameLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        Log::SetEchoToStderr(false);
    }
    void TearDown() override
    {
        loop.Shutdown();
        engine::testing::ResetEngineState();
        Renderer::SetScreenSize(540, 960);
        Log::SetEchoToStderr(true);
    }
    GameLoop loop;
};

TEST_F(GameLoopTest, HeadlessFramesRunLogicInputAndDrawing)
{
    ASSERT_TRUE(loop.Init({.headless = true, .width = 270, .height = 480, .fixedDt = 0.02f}));
    EXPECT_EQ(GameLoop::Current(), &loop);
    EXPECT_EQ(Renderer::ScreenWidth(), 270);
    Node* cam = Node::Create("Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color::FromBytes(0, 128, 255);
    std::vector<std::pair<TouchPhase, int>> seen;
    cam->AddComponent<TouchRecorder>(&seen);

    // Tap twice quickly through injected touches: the game sees each phase, then a second tap.
    Vector2 p = Input::FromTopLeft({100, 100});
    // The y axis is flipped against the screen height: 480 - 100 = 380.
    EXPECT_EQ(p, Vector2(100, 380));
    Input::InjectTouchDown(5, p);
    loop.RunFrame();
    Input::InjectTouchMove(5, p + Vector2{3, 0});
    loop.RunFrame();
    Input::InjectTouchUp(5, p + Vector2{3, 0});
    loop.RunFrame();
    // A different device id at the same spot, one 0.02 s frame after the release, still counts as
    // the second tap.
    Input::InjectTouchDown(6, p);
    loop.RunFrame();
    const std::vector<std::pair<TouchPhase, int>> expected = {
        {TouchPhase::Began, 1}, {TouchPhase::Moved, 1}, {TouchPhase::Ended, 1}, {TouchPhase::Began, 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.02f);
    EXPECT_EQ(loop.FramesRun(), 4);
    EXPECT_EQ(Renderer::ReadPixel(10, 10), Color::FromBytes(0, 128, 255));

    // Run returns how many frames it really ran, which is 0 once a quit was requested.
    EXPECT_EQ(loop.Run(5), 5);
    loop.RequestQuit();
    EXPECT_FALSE(loop.RunFrame());
    EXPECT_EQ(loop.Run(10), 0);
}

TEST_F(GameLoopTest, InjectedClickReachesAButtonThroughTheLoop)
{
    ASSERT_TRUE(loop.Init({.headless = true, .width = 540, .height = 960}));
    Node* c = Node::Create("Canvas");
    c->AddComponent<CanvasScaler>();
    c->AddComponent<Canvas>();
    Node* b = Node::Create("Button", c);
    auto* rt = b->AddComponent<RectTransform>();
    rt->sizeDelta = {400, 200}; // centred: 200 x 100 screen pixels at this scale
    b->AddComponent<Image>();
    int clicks = 0;
    b->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
    // Press and release are queued together but delivered in successive frames, so a single frame
    // would not complete the click.
    Input::InjectMouseButton(0, true, {270, 480});
    Input::InjectMouseButton(0, false, {270, 480});
    loop.Run(3);
    EXPECT_EQ(clicks, 1);
    // The button spans x from 170 to 370, so 360 hits it and 380 misses.
    EXPECT_TRUE(EventSystem::IsPointerOverUI({270 + 90, 480}));
    EXPECT_FALSE(EventSystem::IsPointerOverUI({270 + 110, 480}));
}

TEST_F(GameLoopTest, WindowWithoutADisplayFailsWithAHint)
{
    // The value is copied because unsetenv may invalidate the pointer from getenv; nullopt keeps
    // an unset variable apart from an empty one.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto display = saved("DISPLAY"), wayland = saved("WAYLAND_DISPLAY"), driver = saved("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    Log::SetCapture(true);
    Log::ClearCaptured();
    EXPECT_FALSE(loop.Init({.headless = false}));
    EXPECT_TRUE(Log::CapturedContains("--headless"));
    EXPECT_EQ(GameLoop::Current(), nullptr);
    Log::SetCapture(false);
    if (display) setenv("DISPLAY", display->c_str(), 1);
    if (wayland) setenv("WAYLAND_DISPLAY", wayland->c_str(), 1);
    if (driver) setenv("SDL_VIDEODRIVER", driver->c_str(), 1);
}

} // namespace
