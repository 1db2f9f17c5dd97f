/*
 * Drives a headless game loop through the Driver, by direct calls and by small scripts, and checks
 * what the game receives. Gestures given in screenshot pixels, with y counted from the top, pass
 * through the input layer, where y counts from the bottom, and arrive as button clicks or as
 * touches recorded by InputProbe. With a 400 x 600 window and a fixed step of 0.05 s, positions
 * and frame counts can be worked out exactly. Once a quit is requested, the driver runs no more
 * frames.
 */
#include "engine/driver/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/app/game_loop.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_state.h"

namespace engine {
namespace {

// Records what the game saw of the pointers and keys, frame by frame.
class InputProbe : public Component {
public:
    // One entry per Update, so an index into the list is a frame number counted from the last
    // clear.
    struct Frame {
        std::vector<Touch> touches;
        bool escapeDown = false;
    };
    std::vector<Frame> frames;

protected:
    void Update() override { frames.push_back({Input::touches(), Input::GetKeyDown(KeyCode::Escape)}); }
};

class DriverPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetEchoToStderr(false);
        engine::testing::ResetEngineState();
        GameLoopConfig config;
        config.headless = true;
        config.width = 400;
        config.height = 600;
        // Twenty frames make a second, whatever the real time; the counts in the tests rest on
        // this.
        config.fixedDt = 0.05f;
        ASSERT_TRUE(loop.Init(config));
        probe = Node::Create("Probe")->AddComponent<InputProbe>();
    }
    void TearDown() override
    {
        SceneManager::Reset();
        loop.Shutdown();
        engine::testing::ResetEngineState();
        Log::SetEchoToStderr(true);
    }

    // A 200 x 100 pixel button whose top-left corner is at (100, 50) in screenshot pixels.
    Button* MakeButton()
    {
        Node* canvasNode = Node::Create("Canvas");
        canvasNode->AddComponent<Canvas>();
        auto* scaler = canvasNode->AddComponent<CanvasScaler>();
        // One canvas unit is one pixel, so the numbers below are screen pixels.
        scaler->uiScaleMode = ScaleMode::ConstantPixelSize;
        canvasNode->AddComponent<RectTransform>();
        Node* node = Node::Create("Button", canvasNode);
        auto* rect = node->AddComponent<Image>()->rectTransform();
        // Anchor and pivot both sit at the top left, where y points up, so a position of -50 lies
        // 50 pixels below the top edge. The button covers x 100 to 300 and y 50 to 150.
        rect->anchorMin = rect->anchorMax = {0, 1};
        rect->pivot = {0, 1};
        rect->sizeDelta = {200, 100};
        rect->SetAnchoredPosition({100, -50});
        return node->AddComponent<Button>();
    }

    GameLoop loop;
    InputProbe* probe = nullptr;
};

TEST_F(DriverPlayTest, TapClicksTheButtonUnderItOnly)
{
    Button* button = MakeButton();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    Driver driver(loop);
    ASSERT_TRUE(driver.Frames(1));

    EXPECT_TRUE(driver.Tap(110, 60)); // just inside the top-left corner
    EXPECT_EQ(clicks, 1);
    // 600 - 540 = 60, so this tap would hit the button if y were taken from the wrong edge.
    EXPECT_TRUE(driver.Tap(110, 540)); // the same x near the bottom: below the button
    // Ten pixels left of the button's edge.
    EXPECT_TRUE(driver.Tap(90, 60));
    EXPECT_EQ(clicks, 1);

    // The same from a script, which then quits.
    auto r = driver.RunScript("# press it twice\nframes 2\ntap 290 140\n\ntap 200 100\nquit\nframes 50\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.line, 6);
    // One click from before and two from the script, whose taps both lie inside the button.
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(loop.QuitRequested());
    EXPECT_FALSE(driver.Frames(1));
}

TEST_F(DriverPlayTest, GesturesArriveAsTouchesInTheInputLayersCoordinates)
{
    Driver driver(loop);
    ASSERT_TRUE(driver.Drag(50, 100, 250, 400, 0.2f)); // 0.2 s at 0.05 s a frame: four moves
    // One frame for the press, four moves and one for the release.
    ASSERT_GE(probe->frames.size(), 6u);
    const auto& down = probe->frames[0].touches;
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].phase, TouchPhase::Began);
    EXPECT_EQ(down[0].position, Vector2(50, 500)); // y flipped: the input layer counts from the bottom
    // Frame 0 is the press, so frame 4 is the last move: it must be at the end point, with y = 600
    // - 400 = 200.
    const auto& last = probe->frames[4].touches;
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].position, Vector2(250, 200));
    const auto& up = probe->frames[5].touches;
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].phase, TouchPhase::Ended);

    // Cleared so that index 0 is the first frame of the next gesture.
    probe->frames.clear();
    ASSERT_TRUE(driver.Pinch(200, 300, 2.0f, 0.1f));
    ASSERT_GE(probe->frames.size(), 3u);
    // Gives -1 unless there are exactly two touches, a value no real distance can equal, so a
    // missing finger fails the checks below.
    auto spread = [](const std::vector<Touch>& t) { return t.size() == 2 ? Vector2::Distance(t[0].position, t[1].position) : -1.0f; };
    float first = spread(probe->frames.front().touches);
    // Read from the frame before the last, where both fingers are still down at the full scale of
    // 2.
    float widest = spread(probe->frames[probe->frames.size() - 2].touches);
    EXPECT_FLOAT_EQ(first, Input::PinchStartSpread);
    EXPECT_FLOAT_EQ(widest, 2 * Input::PinchStartSpread);
    Vector2 mid = (probe->frames.front().touches[0].position + probe->frames.front().touches[1].position) * 0.5f;
    EXPECT_EQ(mid, Vector2(200, 300));

    probe->frames.clear();
    ASSERT_TRUE(driver.Key("back"));
    int escapes = 0;
    for (const auto& f : probe->frames) escapes += f.escapeDown ? 1 : 0;
    // The key must count as newly pressed in one frame only, or the game would go back more than
    // once.
    EXPECT_EQ(escapes, 1);

    // The game asks to quit through the platform; the loop stops after the frame.
    Platform::Quit();
    EXPECT_TRUE(loop.QuitRequested());
    EXPECT_FALSE(driver.Frames(1));
    Platform::Reset();
}

TEST_F(DriverPlayTest, WaitAndScreenshotFromAScript)
{
    Driver driver(loop);
    // The process id keeps tests that run side by side from sharing a file.
    std::string shot = (std::filesystem::temp_directory_path() / ("vantor-driver-" + std::to_string(getpid()) + ".png")).string();
    float before = Time::time;
    auto r = driver.RunScript("wait 1\nscreenshot " + shot + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.message;
    // The script ran to its last line without a quit, so the loop can go on.
    EXPECT_FALSE(r.ended);
    EXPECT_NEAR(Time::time - before, 1.0f, 1e-4);
    // 1 s / 0.05 s = 20 frames, all from the wait: the screenshot runs none of its own.
    EXPECT_EQ(loop.FramesRun(), 20);
    EXPECT_TRUE(std::filesystem::file_size(shot) > 0);
    std::filesystem::remove(shot);

    int frames = loop.FramesRun();
    // Stops as soon as the condition holds, after three frames of the twenty that the limit of 1 s
    // allows.
    EXPECT_TRUE(driver.RunUntil([&] { return loop.FramesRun() >= frames + 3; }, 1.0f));
    EXPECT_EQ(loop.FramesRun(), frames + 3);
    EXPECT_FALSE(driver.RunUntil([] { return false; }, 0.5f)); // gives up after 0.5 s: ten frames
    EXPECT_EQ(loop.FramesRun(), frames + 13);

    r = driver.RunScript("screenshot /nonexistent/folder/x.png\n", "s");
    // A failed command ends in an exit code and the number of its line, not in a crash.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.line, 1);
}

} // namespace
} // namespace engine
