// Buttons by keyboard: Tab walks the reachable controls in reading order and wraps, Shift+Tab walks
// back, the arrows go to the nearest control that way unless a board claims them, Enter and Space tap
// the focused control, a covered control is never focused, and a click takes the focus away.
#include "engine/scene/scene_manager.h"
#include "engine/ui/keyboard_focus.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;

namespace {

class KeyboardFocusTest : public engine::testing::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        focus = KeyboardFocus::Build(Color(1, 0, 0));
        // Two rows: A and B on top (B a little lower, still the same row), C alone below.
        AddButton("C", nullptr, 200, 400, 200, 100, &clicks[2]);
        AddButton("B", nullptr, 700, 1480, 200, 100, &clicks[1]);
        AddButton("A", nullptr, 100, 1500, 200, 100, &clicks[0]);
    }
    // One frame with a key pressed and released, components updated as the game loop does.
    void Key(KeyCode key, bool shift = false)
    {
        if (shift) Input::InjectKey(KeyCode::LeftShift, true);
        Input::InjectKey(key, true);
        Step();
        Input::InjectKey(key, false);
        if (shift) Input::InjectKey(KeyCode::LeftShift, false);
        Step();
    }
    static void Step()
    {
        Frame();
        SceneManager::Update();
    }
    // Frames enough for a key's tap to go down and up.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i) Step();
    }
    KeyboardFocus* focus = nullptr;
    int clicks[3] = {0, 0, 0};
};

TEST_F(KeyboardFocusTest, TabAndArrowsWalkTheButtonsAndEnterPressesOne)
{
    EXPECT_EQ(focus->FocusName(), "");
    struct Step {
        KeyCode key;
        bool shift;
        const char* then;
    };
    const Step steps[] = {
        {KeyCode::Tab, false, "A"},       {KeyCode::Tab, false, "B"},       {KeyCode::Tab, false, "C"},
        {KeyCode::Tab, false, "A"},       // wraps
        {KeyCode::Tab, true, "C"},        // back, wrapping the other way
        {KeyCode::UpArrow, false, "A"},   // above C, straight ahead beating the one off to the side
        {KeyCode::RightArrow, false, "B"}, {KeyCode::RightArrow, false, "B"}, // nothing further right
        {KeyCode::DownArrow, false, "C"},
    };
    for (const Step& step : steps) {
        Key(step.key, step.shift);
        EXPECT_EQ(focus->FocusName(), step.then) << "after key " << int(step.key) << (step.shift ? " with shift" : "");
    }
    // The tap: down the frame after the key, up a frame later.
    Key(KeyCode::Return);
    Settle();
    EXPECT_EQ(clicks[2], 1);
    Key(KeyCode::Space);
    Settle();
    EXPECT_EQ(clicks[2], 2);
    EXPECT_EQ(clicks[0] + clicks[1], 0);
    // The ring is drawn round C: red just outside its rect, not over its middle.
    Renderer::DrawFrame();
    EXPECT_GT(Renderer::ReadPixel(300, 400 - 14).r, 0.5f);
    EXPECT_LT(Renderer::ReadPixel(300, 400 - 14).g, 0.1f);
    EXPECT_GT(Renderer::ReadPixel(300, 450).g, 0.9f); // the button's own white
}

TEST_F(KeyboardFocusTest, ABoardKeepsTheArrowsAndCoveredButtonsAreSkipped)
{
    Key(KeyCode::Tab); // A
    // While a board takes the arrows they do not move the focus; Tab still does.
    KeyboardFocus::ClaimArrows();
    Input::InjectKey(KeyCode::RightArrow, true);
    Step();
    EXPECT_EQ(focus->FocusName(), "A");
    Input::InjectKey(KeyCode::RightArrow, false);
    // A panel over B: Tab goes from A straight to C, and a focused control that gets covered loses the focus.
    AddImage("Cover", nullptr, 650, 1400, 300, 300);
    Step();
    Step();
    Key(KeyCode::Tab);
    EXPECT_EQ(focus->FocusName(), "C");
    AddImage("Cover2", nullptr, 150, 350, 300, 200);
    Step();
    EXPECT_EQ(focus->FocusName(), "");
    Key(KeyCode::Return);
    Settle();
    EXPECT_EQ(clicks[0] + clicks[1] + clicks[2], 0);
    // A click of the mouse takes the ring away.
    Key(KeyCode::Tab);
    ASSERT_EQ(focus->FocusName(), "A");
    Input::InjectMouseButton(0, true, {10, 10});
    Step();
    Input::InjectMouseButton(0, false, {10, 10});
    Step();
    EXPECT_EQ(focus->FocusName(), "");
}

TEST_F(KeyboardFocusTest, TheRingStaysInsideTheWindowAtACorner)
{
    // A button flush with the top-right corner of the 1080 x 1920 screen: Tab reaches it first.
    int cornerClicks = 0;
    AddButton("Corner", nullptr, 880, 1820, 200, 100, &cornerClicks);
    Step();
    Key(KeyCode::Tab);
    ASSERT_EQ(focus->FocusName(), "Corner");
    Renderer::DrawFrame();
    auto red = [](int x, int y) {
        const Color c = Renderer::ReadPixel(x, y);
        return c.r > 0.5f && c.g < 0.1f;
    };
    // All four sides show: the two at the window's edges run along them, the others stay outside.
    EXPECT_TRUE(red(1077, 1870)) << "right side";
    EXPECT_TRUE(red(980, 1917)) << "top side";
    EXPECT_TRUE(red(880 - 14, 1870)) << "left side";
    EXPECT_TRUE(red(980, 1820 - 14)) << "bottom side";
    EXPECT_GT(Renderer::ReadPixel(980, 1870).g, 0.9f); // the button's middle is not covered
}

} // namespace
