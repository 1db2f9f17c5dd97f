/*
 * Turns raw SDL events and injected ones into a per-frame picture of mouse, touches and keys that
 * the game polls. Both sources build the same events and append them to one queue; nothing changes
 * for the game until BeginFrame drains that queue. A finger, button or key may go down or up just
 * once per frame, so an event that would be a second change stays at the front and holds back
 * those behind it, which keeps a fast press and release visible as two frames. Mouse wheel with
 * Ctrl and trackpad gestures become two synthetic fingers, so pinch handling sees ordinary
 * touches. Positions are stored in drawable pixels with y growing upwards, so the window metrics
 * must be set before window or finger coordinates are converted.
 */
#include "engine/input/input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <deque>

#include "engine/core/time.h"

namespace engine {

namespace {
constexpr int MouseButtons = 3;
// Device ids of the synthetic pinch fingers. An injected touch must not use them, or it would
// share a slot with the pinch. They differ from the Driver constants of the same names, which are
// 101 and 102.
constexpr int64_t PinchFingerA = -1001, PinchFingerB = -1002;

// The tracked form of one finger: the public Touch plus the bookkeeping needed to compute its
// phase and deltas. A slot outlives its release by one frame, so that the Ended or Canceled phase
// can be read.
struct TouchSlot {
    Touch touch;
    int64_t device = 0;     // id from SDL or the injector
    Vector2 frameStart;     // position at the start of the frame
    float lastChange = 0;   // time of the last phase/position change
    bool changedThisFrame = false; // went down or up this frame
};

struct State {
    // Events not applied yet, oldest first. They may stay here for several frames when one has to
    // wait.
    std::deque<InputEvent> queue;
    std::vector<TouchSlot> slots;
    // Snapshot of the slots taken at the end of BeginFrame; the getters read this and not the
    // slots.
    std::vector<Touch> touches;
    // held lasts from press to release, while down and up last one frame. For a given button, down
    // and up are not both set in the same frame.
    std::array<bool, MouseButtons> held{}, down{}, up{};
    Vector2 mouse{0, 0};
    Vector2 scroll{0, 0};
    std::array<bool, size_t(KeyCode::Count)> keyHeld{}, keyDown{}, keyUp{};
    // Synthetic two-finger pinch.
    bool pinching = false;
    // Fixed when the pinch starts; the positions of later steps in the same pinch are ignored.
    Vector2 pinchCenter{0, 0};
    float pinchSpread = Input::PinchStartSpread;
    float pinchLastStep = 0;
    // Multi-tap tracking.
    float lastTapTime = -100;
    Vector2 lastTapPos{0, 0};
    int lastTapCount = 0;
    // Window metrics.
    float scaleX = 1, scaleY = 1;
    int drawW = 0, drawH = 0;
    bool metricsSet = false;
};
// The state is built on the first call, so it does not depend on the initialisation order of other
// statics.
State& S()
{
    static State s;
    return s;
}

float Now() { return Time::unscaledTime; }

// The pointer refers into the slots vector, so it must not be kept across a push_back or erase
// there.
TouchSlot* FindSlot(int64_t device)
{
    for (auto& s : S().slots)
        if (s.device == device) return &s;
    return nullptr;
}

// Returns the lowest id no slot uses: with 0 and 2 taken, it gives 1. A finger that ended in this
// frame still occupies its id until the next BeginFrame.
int FreeFingerId()
{
    for (int id = 0;; ++id) {
        bool used = false;
        for (auto& s : S().slots)
            if (s.touch.fingerId == id) used = true;
        if (!used) return id;
    }
}

int DrawableHeight()
{
    State& s = S();
    return s.metricsSet ? s.drawH : 0;
}

KeyCode FromSdl(SDL_Keycode k)
{
    // These three ranges are mapped by offset, so the matching KeyCode values must stay
    // consecutive. The key for c is SDLK_a + 2 and becomes A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape; // the Android back button
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
    }
}

// Scales window points to drawable pixels and flips y. With a 540x960 window and a 1080x1920
// drawable, (100, 200) becomes (200, 1920 - 400) = (200, 1520).
Vector2 FromWindow(float x, float y)
{
    State& s = S();
    float px = x * s.scaleX, py = y * s.scaleY;
    return {px, float(DrawableHeight()) - py};
}

// SDL gives finger positions as fractions of the window, so they are multiplied by the drawable
// size directly. With a height of 1920, y = 0.25 becomes 1920 - 480 = 1440.
Vector2 FromNormalised(float x, float y)
{
    State& s = S();
    return {x * float(s.drawW), float(s.drawH) - y * float(s.drawH)};
}

// Applies one event; false when it must wait for the next frame (its finger, button or key
// already changed in this one).
bool Apply(const InputEvent& e)
{
    State& s = S();
    switch (e.kind) {
    case InputEvent::Kind::MouseMove:
        s.mouse = e.position;
        return true;
    case InputEvent::Kind::MouseButton: {
        // An event that can have no effect returns true so that it is dropped; returning false
        // would leave it blocking the queue.
        if (e.button < 0 || e.button >= MouseButtons) return true;
        if (s.down[e.button] || s.up[e.button]) return false;
        s.mouse = e.position;
        // A press of a held button, or a release of a free one, raises no down or up flag.
        if (e.down == s.held[e.button]) return true;
        s.held[e.button] = e.down;
        (e.down ? s.down : s.up)[e.button] = true;
        return true;
    }
    case InputEvent::Kind::MouseWheel:
        if (e.ctrl) {
            InputEvent p;
            p.kind = InputEvent::Kind::Pinch;
            p.position = e.position;
            // Steps multiply, so equal turns in and out cancel: +1 gives 1.1, +2 gives 1.21, -1
            // gives about 0.91. If the pinch has to wait, the wheel event itself stays queued and
            // is converted again next frame.
            p.pinchFactor = std::pow(1.1f, e.wheel.y);
            return Apply(p);
        }
        s.scroll += e.wheel;
        return true;
    case InputEvent::Kind::TouchDown: {
        if (TouchSlot* t = FindSlot(e.finger)) {
            // After an up in this frame, the new down waits until BeginFrame has erased the old
            // slot, and then starts a fresh touch.
            if (t->changedThisFrame) return false;
            return true; // already down: a repeated down is ignored
        }
        TouchSlot slot;
        slot.device = e.finger;
        slot.touch.fingerId = FreeFingerId();
        slot.touch.position = e.position;
        slot.touch.phase = TouchPhase::Began;
        slot.frameStart = e.position;
        slot.lastChange = Now();
        slot.changedThisFrame = true;
        // A repeated tap is judged from the previous release to this press, in both time and
        // distance. After a release with tapCount 1, a press close enough gets 2, and the next one
        // 3.
        bool again = Now() - s.lastTapTime <= Input::MultiTapSeconds &&
                     Vector2::Distance(e.position, s.lastTapPos) <= Input::MultiTapPixels;
        slot.touch.tapCount = again ? s.lastTapCount + 1 : 1;
        s.slots.push_back(slot);
        return true;
    }
    case InputEvent::Kind::TouchMove: {
        TouchSlot* t = FindSlot(e.finger);
        if (!t) return true;
        // A lifted finger keeps its final position for the frame in which its end is reported.
        if (t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled) return false;
        t->touch.position = e.position;
        return true;
    }
    case InputEvent::Kind::TouchUp:
    case InputEvent::Kind::TouchCancel: {
        TouchSlot* t = FindSlot(e.finger);
        if (!t) return true;
        // A finger that went down in this frame cannot also end in it, so a tap spans at least two
        // frames.
        if (t->changedThisFrame) return false;
        t->touch.position = e.position;
        t->touch.phase = e.kind == InputEvent::Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
        t->changedThisFrame = true;
        // Synthetic fingers and cancelled touches are left out, so they do not count towards a
        // multi-tap.
        if (t->touch.phase == TouchPhase::Ended && t->device != PinchFingerA && t->device != PinchFingerB) {
            s.lastTapTime = Now();
            s.lastTapPos = t->touch.position;
            s.lastTapCount = t->touch.tapCount;
        }
        return true;
    }
    case InputEvent::Kind::Key: {
        size_t k = size_t(e.key);
        if (e.key == KeyCode::None || k >= s.keyHeld.size()) return true;
        if (s.keyDown[k] || s.keyUp[k]) return false;
        if (e.down == s.keyHeld[k]) return true;
        s.keyHeld[k] = e.down;
        (e.down ? s.keyDown : s.keyUp)[k] = true;
        return true;
    }
    case InputEvent::Kind::Pinch: {
        // Refreshed even when the step has to wait, so a pinch with steps still queued does not go
        // idle.
        s.pinchLastStep = Now();
        if (!s.pinching) {
            // Put two fingers down around the pointer; the spread changes from the next frame on.
            if (FindSlot(PinchFingerA) || FindSlot(PinchFingerB)) return false;
            s.pinching = true;
            s.pinchCenter = e.position;
            s.pinchSpread = Input::PinchStartSpread;
            InputEvent a;
            a.kind = InputEvent::Kind::TouchDown;
            a.finger = PinchFingerA;
            a.position = s.pinchCenter - Vector2{s.pinchSpread * 0.5f, 0};
            Apply(a);
            a.finger = PinchFingerB;
            a.position = s.pinchCenter + Vector2{s.pinchSpread * 0.5f, 0};
            Apply(a);
            // Not applied yet: the step's factor waits for the next frame, once the fingers have begun.
            return false;
        }
        TouchSlot* a = FindSlot(PinchFingerA);
        TouchSlot* b = FindSlot(PinchFingerB);
        // Right after the start both fingers are still marked as changed, so the step waits until
        // BeginFrame clears the marks. The fingers are thus seen at the starting spread before
        // they move.
        if (!a || !b || a->changedThisFrame || b->changedThisFrame) return false;
        // The limits keep the fingers apart when zooming in one direction for long, and the
        // coordinates finite. A spread of 100 with a factor of 1.1 becomes 110, which puts each
        // finger 55 pixels from the centre.
        s.pinchSpread = std::clamp(s.pinchSpread * e.pinchFactor, 8.0f, 20000.0f);
        a->touch.position = s.pinchCenter - Vector2{s.pinchSpread * 0.5f, 0};
        b->touch.position = s.pinchCenter + Vector2{s.pinchSpread * 0.5f, 0};
        return true;
    }
    }
    return true;
}

// Wheel and gesture steps have no closing event, so the fingers are lifted once no step has come
// for PinchIdleSeconds. This must run after the queue is drained, so that a step from this frame
// counts.
void EndPinchIfIdle()
{
    State& s = S();
    if (!s.pinching || Now() - s.pinchLastStep < Input::PinchIdleSeconds) return;
    for (int64_t f : {PinchFingerA, PinchFingerB}) {
        if (TouchSlot* t = FindSlot(f)) {
            // Checked for both fingers before either is changed, so that they end in the same
            // frame.
            if (t->changedThisFrame) return; // just began: end next frame
        }
    }
    s.pinching = false;
    for (int64_t f : {PinchFingerA, PinchFingerB}) {
        if (TouchSlot* t = FindSlot(f)) {
            // Set directly on the slot, without a queued event, so the tap tracking is not
            // touched.
            t->touch.phase = TouchPhase::Ended;
            t->changedThisFrame = true;
        }
    }
}
} // namespace

int Input::touchCount() { return int(S().touches.size()); }

// An index out of range yields a default Touch.
Touch Input::GetTouch(int index)
{
    const auto& t = S().touches;
    return index >= 0 && index < int(t.size()) ? t[index] : Touch{};
}

// The reference stays valid, but its contents are replaced by the next BeginFrame or Reset.
const std::vector<Touch>& Input::touches() { return S().touches; }

// True when no input is pending or in progress. The down flags need no check, since a press also
// sets held and its release cannot come in the same frame. The up flags do, because that frame
// still reports a release.
bool Input::IsStill()
{
    const State& s = S();
    const auto none = [](const auto& flags) { return std::none_of(flags.begin(), flags.end(), [](bool b) { return b; }); };
    return s.queue.empty() && s.slots.empty() && !s.pinching && none(s.held) && none(s.up) && none(s.keyHeld) &&
           none(s.keyUp);
}

bool Input::TouchScreenPresent() { return SDL_GetNumTouchDevices() > 0; }

bool Input::HasTouch(int fingerId)
{
    for (const Touch& t : S().touches)
        if (t.fingerId == fingerId) return true;
    return false;
}

bool Input::GetMouseButton(int b) { return b >= 0 && b < MouseButtons && S().held[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < MouseButtons && S().down[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < MouseButtons && S().up[b]; }
Vector3 Input::mousePosition() { return {S().mouse.x, S().mouse.y, 0}; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }

// KeyCode::None reads as not pressed because Apply drops events for it, so an unknown key name
// simply gives false.
bool Input::GetKey(KeyCode k) { return size_t(k) < S().keyHeld.size() && S().keyHeld[size_t(k)]; }
bool Input::GetKeyDown(KeyCode k) { return size_t(k) < S().keyDown.size() && S().keyDown[size_t(k)]; }
bool Input::GetKeyUp(KeyCode k) { return size_t(k) < S().keyUp.size() && S().keyUp[size_t(k)]; }
bool Input::GetKey(const std::string& name) { return GetKey(KeyFromName(name)); }
bool Input::GetKeyDown(const std::string& name) { return GetKeyDown(KeyFromName(name)); }

// Ignores case and returns None for an unknown name. "f5" gives F5, while "f0" and "f13" fall
// through to the table, find nothing and give None.
KeyCode Input::KeyFromName(const std::string& name)
{
    std::string n;
    for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return KeyCode(int(KeyCode::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return KeyCode(int(KeyCode::Alpha0) + (n[0] - '0'));
    // F1..F12; longer digit runs (f99999999999) are no key, not an overflow.
    if ((n.size() == 2 || n.size() == 3) && n[0] == 'f' && std::all_of(n.begin() + 1, n.end(), ::isdigit)) {
        const int f = std::stoi(n.substr(1));
        if (f >= 1 && f <= 12) return KeyCode(int(KeyCode::F1) + f - 1);
    }
    static const std::pair<const char*, KeyCode> names[] = {
        {"escape", KeyCode::Escape}, {"esc", KeyCode::Escape}, {"back", KeyCode::Escape},
        {"return", KeyCode::Return}, {"enter", KeyCode::Return}, {"space", KeyCode::Space},
        {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab}, {"delete", KeyCode::Delete},
        {"left", KeyCode::LeftArrow}, {"right", KeyCode::RightArrow}, {"up", KeyCode::UpArrow},
        {"down", KeyCode::DownArrow}, {"leftcontrol", KeyCode::LeftControl}, {"ctrl", KeyCode::LeftControl},
        {"rightcontrol", KeyCode::RightControl}, {"leftshift", KeyCode::LeftShift}, {"shift", KeyCode::LeftShift},
        {"rightshift", KeyCode::RightShift}, {"leftalt", KeyCode::LeftAlt}, {"alt", KeyCode::LeftAlt},
        {"rightalt", KeyCode::RightAlt}};
    for (auto& [k, v] : names)
        if (n == k) return v;
    return KeyCode::None;
}

// Must be called again when the window or drawable changes size. A window size of zero or less
// gives a scale of 1 instead of a division by zero.
void Input::SetWindowMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight)
{
    State& s = S();
    s.scaleX = windowWidth > 0 ? float(drawableWidth) / float(windowWidth) : 1;
    s.scaleY = windowHeight > 0 ? float(drawableHeight) / float(windowHeight) : 1;
    s.drawW = drawableWidth;
    s.drawH = drawableHeight;
    s.metricsSet = true;
}

void Input::HandleSdlEvent(const SDL_Event& ev)
{
    InputEvent e;
    switch (ev.type) {
    case SDL_MOUSEMOTION:
        // SDL can also report a touch as mouse events; taking both would make one finger act
        // twice.
        if (ev.motion.which == SDL_TOUCH_MOUSEID) return; // the finger events carry it
        e.kind = InputEvent::Kind::MouseMove;
        e.position = FromWindow(float(ev.motion.x), float(ev.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID) return;
        int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1
              : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (b < 0) return;
        e.kind = InputEvent::Kind::MouseButton;
        e.button = b;
        e.down = ev.type == SDL_MOUSEBUTTONDOWN;
        e.position = FromWindow(float(ev.button.x), float(ev.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
        e.kind = InputEvent::Kind::MouseWheel;
        // With flipped scrolling SDL reports the deltas reversed, so they are turned back here.
        float dir = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        e.wheel = {ev.wheel.preciseX * dir, ev.wheel.preciseY * dir};
        e.ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
        // The pointer position as of the last applied event; moves still in the queue are not
        // counted.
        e.position = S().mouse;
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        e.kind = ev.type == SDL_FINGERDOWN ? InputEvent::Kind::TouchDown
               : ev.type == SDL_FINGERUP   ? InputEvent::Kind::TouchUp
                                           : InputEvent::Kind::TouchMove;
        e.finger = int64_t(ev.tfinger.fingerId);
        e.position = FromNormalised(ev.tfinger.x, ev.tfinger.y);
        break;
    case SDL_MULTIGESTURE: {
        // A trackpad pinch: only when no real fingers are down, which already pinch by themselves.
        for (auto& slot : S().slots)
            if (slot.device != PinchFingerA && slot.device != PinchFingerB) return;
        // A gesture that barely changes the finger distance must neither start a pinch nor keep
        // one from going idle.
        if (std::fabs(ev.mgesture.dDist) < 1e-5f) return;
        e.kind = InputEvent::Kind::Pinch;
        e.position = FromNormalised(ev.mgesture.x, ev.mgesture.y);
        // The exponential makes opposite changes cancel: a distance change of 0.1 gives about 1.49
        // and -0.1 gives about 0.67, whose product is 1.
        e.pinchFactor = std::exp(ev.mgesture.dDist * 4.0f);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A repeat arriving in the same frame as its first press would have to wait in Apply and
        // hold up the events behind it.
        if (ev.key.repeat) return;
        e.kind = InputEvent::Kind::Key;
        e.key = FromSdl(ev.key.keysym.sym);
        e.down = ev.type == SDL_KEYDOWN;
        if (e.key == KeyCode::None) return;
        break;
    default:
        return;
    }
    Queue(e);
}

void Input::Queue(const InputEvent& event) { S().queue.push_back(event); }

// Must run once per frame, before the game reads input. The order matters: last frame's one-frame
// state is cleared, events are applied, an idle pinch is ended, and then deltas are computed and
// the snapshot taken.
void Input::BeginFrame()
{
    State& s = S();
    float now = Now();
    // Touches that ended last frame are gone; the rest start the frame stationary.
    s.slots.erase(std::remove_if(s.slots.begin(), s.slots.end(),
                                 [](const TouchSlot& t) {
                                     return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
                                 }),
                  s.slots.end());
    for (auto& slot : s.slots) {
        slot.touch.phase = TouchPhase::Stationary;
        slot.touch.deltaPosition = {0, 0};
        // Deltas are measured from here, so several moves in one frame add up to one delta.
        slot.frameStart = slot.touch.position;
        slot.changedThisFrame = false;
    }
    s.down.fill(false);
    s.up.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.scroll = {0, 0};

    // Apply in order; the first event that has to wait holds back everything after it.
    while (!s.queue.empty()) {
        // For a queue of down, move, up of one finger, the first frame applies down and move and
        // puts up back at the front; the second frame applies it.
        InputEvent e = s.queue.front();
        s.queue.pop_front();
        if (!Apply(e)) {
            s.queue.push_front(e);
            break;
        }
    }
    EndPinchIfIdle();

    for (auto& slot : s.slots) {
        Touch& t = slot.touch;
        if (t.phase == TouchPhase::Stationary && !(t.position == slot.frameStart)) t.phase = TouchPhase::Moved;
        // A touch that just began reports no movement, even if a move in the same frame already
        // shifted its position.
        if (t.phase != TouchPhase::Began) t.deltaPosition = t.position - slot.frameStart;
        if (t.phase != TouchPhase::Stationary) {
            // Covers the time since the last change, resting frames included: a finger that last
            // changed at 1.0 s and moves again at 1.5 s gets 0.5.
            t.deltaTime = now - slot.lastChange;
            slot.lastChange = now;
        }
    }
    s.touches.clear();
    for (auto& slot : s.slots) s.touches.push_back(slot.touch);
}

// Drops queued events and everything held, without reporting releases or ended touches. The window
// metrics are kept, since the window itself has not changed and conversions still need them.
void Input::Reset()
{
    State& s = S();
    bool metrics = s.metricsSet;
    float sx = s.scaleX, sy = s.scaleY;
    int w = s.drawW, h = s.drawH;
    s = State{};
    if (metrics) {
        s.metricsSet = true;
        s.scaleX = sx;
        s.scaleY = sy;
        s.drawW = w;
        s.drawH = h;
    }
}

void Input::InjectMouseMove(Vector2 p)
{
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    e.position = p;
    Queue(e);
}

void Input::InjectMouseButton(int button, bool down, Vector2 p)
{
    // Queued first, so the pointer gets to p even in a frame where the button change has to wait.
    InjectMouseMove(p);
    InputEvent e;
    e.kind = InputEvent::Kind::MouseButton;
    e.button = button;
    e.down = down;
    e.position = p;
    Queue(e);
}

void Input::InjectMouseWheel(Vector2 p, float deltaY, bool ctrl)
{
    // A plain wheel event does not move the pointer, so this places it; with ctrl, p also becomes
    // the centre of a newly started pinch.
    InjectMouseMove(p);
    InputEvent e;
    e.kind = InputEvent::Kind::MouseWheel;
    e.position = p;
    e.wheel = {0, deltaY};
    e.ctrl = ctrl;
    Queue(e);
}

static void InjectTouch(InputEvent::Kind kind, int64_t finger, Vector2 p)
{
    InputEvent e;
    e.kind = kind;
    e.finger = finger;
    e.position = p;
    Input::Queue(e);
}

void Input::InjectTouchDown(int64_t finger, Vector2 p) { InjectTouch(InputEvent::Kind::TouchDown, finger, p); }
void Input::InjectTouchMove(int64_t finger, Vector2 p) { InjectTouch(InputEvent::Kind::TouchMove, finger, p); }
void Input::InjectTouchUp(int64_t finger, Vector2 p) { InjectTouch(InputEvent::Kind::TouchUp, finger, p); }

void Input::InjectKey(KeyCode key, bool down)
{
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = key;
    e.down = down;
    Queue(e);
}

// The factor is relative to the current spread, so two steps of 1.1 widen it by 1.21 in total. The
// first step also puts the fingers down and takes effect a frame later.
void Input::InjectPinch(Vector2 center, float factor)
{
    InputEvent e;
    e.kind = InputEvent::Kind::Pinch;
    e.position = center;
    e.pinchFactor = factor;
    Queue(e);
}

// Converts screenshot-style points for the Inject calls, which take y upwards. It flips without
// scaling, so the input must be in drawable pixels: with a height of 960, y = 100 becomes 860.
Vector2 Input::FromTopLeft(Vector2 topLeft)
{
    int h = S().metricsSet ? S().drawH : 0;
    return {topLeft.x, float(h) - topLeft.y};
}

} // namespace engine
