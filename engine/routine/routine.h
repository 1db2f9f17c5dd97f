#pragma once
// Routines: work that spans frames, written as C++20 coroutines that yield waits.
#include "engine/routine/coroutine.h"
#include <functional>
#include <memory>

namespace engine {

class Component;
struct RoutineState;

// A coroutine returned by a routine function. Start it with Component::StartRoutine,
// or co_await it from another routine to run it to its end.
class Routine {
public:
    struct promise_type {
        std::coroutine_handle<promise_type> parent;   // the routine waiting for this one
        std::shared_ptr<RoutineState> root;          // set when it runs under the scheduler
        std::function<bool()> ready;                 // what this frame waits for, null when running
        bool endOfFrame = false;                      // resumed at the end of the frame instead
        float dueAt = -1;                             // a timed wait's unscaledTime; < 0: checked every frame

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return bool(handle); }
    bool Done() const { return !handle || handle.done(); }

    // Awaiting a routine runs it now and resumes the caller when it ends.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept;
    void await_resume() const noexcept {}

    Handle Release()
    {
        Handle h = handle;
        handle = {};
        return h;
    }

private:
    Handle handle;
};

// Refers to a started routine; empty when the start was refused.
struct RoutineHandle {
    std::weak_ptr<RoutineState> state;
    bool IsRunning() const;
};

// The waits a routine can co_await.
namespace Wait {
struct Awaiter {
    std::function<bool()> ready;
    bool endOfFrame = false;
    float dueAt = -1; // see promise_type::dueAt
    bool await_ready() const { return !endOfFrame && ready && ready(); }
    void await_suspend(Routine::Handle h)
    {
        h.promise().ready = ready;
        h.promise().endOfFrame = endOfFrame;
        h.promise().dueAt = dueAt;
    }
    void await_resume() const {}
};
// Resumes in the next frame.
Awaiter NextFrame();
// Resumes once this many seconds of scaled time have passed (never in the same frame).
Awaiter Seconds(float seconds);
// The same in real time, unaffected by the time scale.
Awaiter RealSeconds(float seconds);
// Resumes after this frame has been drawn.
Awaiter EndOfFrame();
// Resumes as soon as the predicate is true; checked at once and then once a frame.
Awaiter Until(std::function<bool()> predicate);
// Resumes once the predicate is false.
Awaiter While(std::function<bool()> predicate);
} // namespace Wait

// Runs the routines: once a frame after the components' Update, and again after drawing.
class RoutineScheduler {
public:
    static void Tick();
    static void TickEndOfFrame();
    static int RunningCount();
    // The earliest unscaledTime a waiting routine may go on at: now when one checks its wait every
    // frame, far in the future (1e30) when none waits for anything but time that far off.
    static float NextDue();
    // Stops every routine (tests start from nothing).
    static void Reset();
};

} // namespace engine
