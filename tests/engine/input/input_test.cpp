/*
 * Checks how queued events become the per-frame state that game code reads: touches with phases
 * and tap counts, mouse buttons, wheel and keys. Each test injects events or passes SDL events in,
 * steps a Frame, and only then reads Input. Time matters as well, since tap counts and the end of
 * a wheel pinch depend on the clock that Frame and Wait advance. Input and Time are static, so the
 * state is reset around each test.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/time.h"
#include "tests/support/engine_state.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        // Window units equal drawable pixels here; the SDL test sets a 2x drawable instead.
        Input::SetWindowMetrics(540, 960, 540, 960);
    }
    void TearDown() override { engine::testing::ResetEngineState(); }
    // A frame of `seconds` (time moves before input is applied, as in the loop's next frame).
    static void Frame(float seconds = 1.0f / 60)
    {
        Time::Advance(seconds);
        Input::BeginFrame();
    }
    // Frames of at most 0.1 s until `seconds` have passed (the clock clamps long frames).
    static void Wait(float seconds)
    {
        // Wait(0.25) runs frames of 0.1, 0.1 and 0.05 s. The small threshold keeps a rounding
        // remainder from adding an extra, almost empty frame.
        for (; seconds > 1e-6f; seconds -= 0.1f) Frame(std::min(seconds, 0.1f));
    }
    static std::vector<TouchPhase> Phases()
    {
        std::vector<TouchPhase> out;
        for (const Touch& t : Input::touches()) out.push_back(t.phase);
        return out;
    }
};

using P = TouchPhase;

TEST_F(InputTest, TouchGoesThroughBeganMovedStationaryEndedAndLeaves)
{
    Input::InjectTouchDown(42, {100, 200});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, P::Began);
    EXPECT_EQ(t.fingerId, 0); // device ids are mapped to small finger ids
    EXPECT_EQ(t.position, Vector2(100, 200));
    EXPECT_EQ(t.tapCount, 1);

    Input::InjectTouchMove(42, {110, 190});
    Input::InjectTouchMove(42, {130, 180}); // several moves in one frame add up
    Frame();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, P::Moved);
    EXPECT_EQ(t.position, Vector2(130, 180));
    // The delta runs from the last frame's position to the final one, (130, 180) - (100, 200), and
    // the stop at (110, 190) leaves no trace.
    EXPECT_EQ(t.deltaPosition, Vector2(30, -20));
    EXPECT_NEAR(t.deltaTime, 1.0f / 60, 1e-5);

    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, P::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));

    // The release carries its own position, which the Ended frame reports. The touch stays listed
    // for that one frame and is gone in the next.
    Input::InjectTouchUp(42, {131, 180});
    Frame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Ended});
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(131, 180));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

// Three frames are needed to drain the queue: the touch begins in the first, ends in the second
// together with the mouse press, and the mouse release follows in the third, since it may not
// share a frame with its press.
TEST_F(InputTest, DownAndUpInOneFrameStillShowBegan)
{
    Input::InjectTouchDown(1, {50, 50});
    Input::InjectTouchUp(1, {50, 50});
    Input::InjectMouseButton(0, true, {10, 10});
    Input::InjectMouseButton(0, false, {10, 10});
    Frame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Began});
    // Everything queued after the held-back event waits too, so the order is kept.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    Frame();
    EXPECT_EQ(Phases(), std::vector<P>{P::Ended});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TapCountsQuickTapsNearTheLastOne)
{
    struct Case { const char* name; float gap; Vector2 second; int expected; };
    const Case cases[] = {
        {"quick and near", 0.2f, {105, 100}, 2},
        {"too slow", 0.8f, {100, 100}, 1},
        {"too far", 0.2f, {300, 100}, 1},
    };
    for (const Case& c : cases) {
        // Run again by hand for each case, or the last tap of the case before could count towards
        // this one.
        SetUp();
        Input::InjectTouchDown(1, {100, 100});
        Frame();
        Input::InjectTouchUp(1, {100, 100});
        Frame();
        // The second touch begins one frame after the gap, so 0.2 s is really about 0.217 s after
        // the release. The cases stay well away from the limits: 5 or 200 pixels, 0.2 or 0.8 s.
        Wait(c.gap);
        Input::InjectTouchDown(2, c.second);
        Frame();
        ASSERT_EQ(Input::touchCount(), 1) << c.name;
        EXPECT_EQ(Input::GetTouch(0).tapCount, c.expected) << c.name;
    }
}

TEST_F(InputTest, TwoFingersGetDistinctIds)
{
    Input::InjectTouchDown(900, {10, 10});
    Input::InjectTouchDown(901, {20, 20});
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_TRUE(Input::HasTouch(1));
    Input::InjectTouchUp(900, {10, 10});
    // The first frame shows the finger as Ended, the second drops it from the list and frees id 0.
    Frame();
    Frame();
    Input::InjectTouchDown(902, {30, 30});
    Frame();
    // The freed id is given out again.
    ASSERT_EQ(Input::touchCount(), 2);
    // The index is not the finger id: finger 1 has moved up to index 0, and the new touch follows
    // it at index 1 with the reused id 0.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
}

TEST_F(InputTest, CtrlWheelBecomesATwoFingerPinchAroundThePointer)
{
    Input::InjectMouseWheel({270, 480}, 1, true);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Phases(), (std::vector<P>{P::Began, P::Began}));
    Vector2 a = Input::GetTouch(0).position, b = Input::GetTouch(1).position;
    EXPECT_NEAR(Vector2::Distance(a, b), Input::PinchStartSpread, 1e-3);
    EXPECT_EQ((a + b) * 0.5f, Vector2(270, 480));
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0)); // a pinch is not a scroll

    Frame(); // the first step spreads the fingers once they have begun
    EXPECT_EQ(Phases(), (std::vector<P>{P::Moved, P::Moved}));
    float spread = Vector2::Distance(Input::GetTouch(0).position, Input::GetTouch(1).position);
    // One wheel step multiplies the spread by 1.1.
    EXPECT_NEAR(spread, Input::PinchStartSpread * 1.1f, 1e-2);

    Input::InjectMouseWheel({270, 480}, -2, true); // wheel back: fingers closer
    Frame();
    float closer = Vector2::Distance(Input::GetTouch(0).position, Input::GetTouch(1).position);
    // Two steps back divide by 1.1 twice, 1.1 * 1.1 = 1.21, which leaves the fingers closer than
    // they started.
    EXPECT_NEAR(closer, spread / 1.21f, 1e-2);

    // Idle wheel: the fingers lift.
    Wait(Input::PinchIdleSeconds - 0.05f);
    EXPECT_EQ(Phases(), (std::vector<P>{P::Stationary, P::Stationary}));
    // The first wait stops 0.05 s short of the idle limit and this one passes it by 0.05 s. It is
    // a single 0.1 s frame, so the Ended phase can still be seen; another frame would have removed
    // the touches.
    Wait(0.1f);
    EXPECT_EQ(Phases(), (std::vector<P>{P::Ended, P::Ended}));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // Without Ctrl the wheel scrolls.
    Input::InjectMouseWheel({270, 480}, 3, false);
    Frame();
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
    EXPECT_EQ(Input::touchCount(), 0);
}

// Down and Up hold for one frame, while GetKey holds from press to release. Names match in either
// case, and an unknown name gives KeyCode::None, which reads as not pressed.
TEST_F(InputTest, KeysAndNames)
{
    Input::InjectKey(KeyCode::Escape, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown("Escape"));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey("escape"));
    Input::InjectKey(KeyCode::Escape, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_EQ(Input::KeyFromName("F12"), KeyCode::F12);
    EXPECT_EQ(Input::KeyFromName("q"), KeyCode::Q);
    EXPECT_EQ(Input::KeyFromName("7"), KeyCode::Alpha7);
    EXPECT_EQ(Input::KeyFromName("enter"), KeyCode::Return);
    EXPECT_EQ(Input::KeyFromName("nonsense"), KeyCode::None);
    EXPECT_EQ(Input::KeyFromName("F13"), KeyCode::None);
    EXPECT_EQ(Input::KeyFromName("f99999999999"), KeyCode::None) << "a long number is no key, not an exception";
    EXPECT_FALSE(Input::GetKey("nonsense"));
}

TEST_F(InputTest, SdlEventsUseTheSamePathWithBottomLeftOrigin)
{
    // A high-DPI window: 270 x 480 window units, 540 x 960 drawable pixels.
    Input::SetWindowMetrics(270, 480, 540, 960);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // Mouse events come in window units from the top left: (10, 20) doubles to (20, 40) in pixels,
    // and y becomes 960 - 40 = 920.
    e.button.x = 10;
    e.button.y = 20;
    Input::HandleSdlEvent(e);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 12345;
    // SDL finger positions are fractions of the window, so x is 0.25 * 540 = 135 and y is 960 -
    // 0.25 * 960 = 720.
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.25f;
    Input::HandleSdlEvent(f);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_AC_BACK; // the Android back button is Escape
    Input::HandleSdlEvent(k);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition().xy(), Vector2(20, 960 - 40));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(135, 720));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // FromTopLeft takes drawable pixels, not window units, so only y changes: 960 - 10 = 950.
    EXPECT_EQ(Input::FromTopLeft({5, 10}), Vector2(5, 950));
}

TEST_F(InputTest, TrackpadGesturePinchesOnlyWithoutRealFingers)
{
    SDL_Event g{};
    g.type = SDL_MULTIGESTURE;
    g.mgesture.x = 0.5f;
    g.mgesture.y = 0.5f;
    // A positive dDist means the fingers move apart, so the spread must grow. As with the wheel,
    // the first frame only begins the two touches and the next one moves them.
    g.mgesture.dDist = 0.05f;
    Input::HandleSdlEvent(g);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    Vector2 mid = (Input::GetTouch(0).position + Input::GetTouch(1).position) * 0.5f;
    EXPECT_EQ(mid, Vector2(270, 480));
    Frame();
    EXPECT_GT(Vector2::Distance(Input::GetTouch(0).position, Input::GetTouch(1).position), Input::PinchStartSpread);
    // Has to cover both the idle time and the frame after Ended, because the touches must be gone
    // by the end.
    Wait(0.5f);
    EXPECT_EQ(Input::touchCount(), 0);

    // With a real finger down the gesture is left to the fingers themselves.
    Input::InjectTouchDown(3, {10, 10});
    Frame();
    Input::HandleSdlEvent(g);
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
}

} // namespace
