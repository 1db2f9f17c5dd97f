#pragma once
// Touches, mouse and keys for the frame. Positions are in window pixels of the drawable (high-DPI
// aware) with the origin at the BOTTOM-LEFT and y up, like the cameras' screen points.
//
// Every source goes through one queue: the game loop turns SDL events into InputEvents
// (HandleSdlEvent), the test driver queues synthetic ones (Inject*); BeginFrame applies the queue
// at the start of the next frame. A finger or button that both went down and up before a frame
// keeps its up for the frame after, so every press is seen as Began/Down for one frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the previous frame
    float deltaTime = 0;    // seconds since the touch last changed
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;       // 2 for a quick second tap near the first, and so on
};

enum class KeyCode {
    None, Escape, Return, Space, Backspace, Tab, Delete,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftControl, RightControl, LeftShift, RightShift, LeftAlt, RightAlt,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// One queued input change; positions follow the header's convention (bottom-left origin).
struct InputEvent {
    enum class Kind { MouseMove, MouseButton, MouseWheel, TouchDown, TouchMove, TouchUp, TouchCancel, Key, Pinch };
    Kind kind = Kind::MouseMove;
    Vector2 position;
    int button = 0;          // mouse button 0 left, 1 right, 2 middle
    bool down = false;       // MouseButton and Key
    Vector2 wheel;           // MouseWheel (y > 0 scrolls up / away)
    bool ctrl = false;       // MouseWheel with Ctrl held: a pinch
    int64_t finger = 0;      // Touch*: the device's finger id
    KeyCode key = KeyCode::None;
    float pinchFactor = 1;   // Pinch: multiplies the synthetic fingers' distance
};

class Input {
public:
    // --- reading (what game code uses)
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By name: "escape", "return"/"enter", "space", "backspace", "tab", "left", "right", "up", "down",
    // "a".."z", "0".."9", "f1".."f12" (case-insensitive); unknown names are never pressed.
    static bool GetKey(const std::string& name);
    static bool GetKeyDown(const std::string& name);
    static KeyCode KeyFromName(const std::string& name);
    // True while a touch is down whose id is this finger id.
    static bool HasTouch(int fingerId);
    // The machine has a touch screen (or pad) that SDL reports.
    static bool TouchScreenPresent();
    // Nothing queued, touched, held or pinching: the next frame brings no input of its own.
    static bool IsStill();

    // --- feeding
    // Converts an SDL event into queued InputEvents (mouse, wheel, finger, key, multigesture).
    static void HandleSdlEvent(const SDL_Event& event);
    static void Queue(const InputEvent& event);
    // Applies queued events for the new frame; the game loop calls it once per frame.
    static void BeginFrame();
    // Clears all state and the queue.
    static void Reset();
    // Window size in SDL's window units and the drawable size in pixels (the game loop keeps it
    // current); SDL mouse and finger positions are scaled from one to the other.
    static void SetWindowMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // --- synthetic input for the test driver (bottom-left origin, window pixels)
    static void InjectMouseMove(Vector2 position);
    static void InjectMouseButton(int button, bool down, Vector2 position);
    static void InjectMouseWheel(Vector2 position, float deltaY, bool ctrl = false);
    static void InjectTouchDown(int64_t finger, Vector2 position);
    static void InjectTouchMove(int64_t finger, Vector2 position);
    static void InjectTouchUp(int64_t finger, Vector2 position);
    static void InjectKey(KeyCode key, bool down);
    // Pinch around `center` by `factor` (>1 spreads the fingers): two synthetic touches.
    static void InjectPinch(Vector2 center, float factor);
    // Converts a top-left-origin point (as in a screenshot) to this layer's convention.
    static Vector2 FromTopLeft(Vector2 topLeft);

    // Synthetic pinch fingers (Ctrl + wheel, trackpad gesture) start this far apart and end after
    // this many real seconds without a new wheel step.
    static constexpr float PinchStartSpread = 200;
    static constexpr float PinchIdleSeconds = 0.25f;
    // Two taps count as one sequence within this time and distance.
    static constexpr float MultiTapSeconds = 0.5f;
    static constexpr float MultiTapPixels = 40;
};

} // namespace engine
