#include "engine/routine/routine.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/component.h"
#include "engine/scene/node.h"

namespace engine {

// One started routine: the root coroutine, the innermost one now waiting, and its owner.
struct RoutineState {
    Routine::Handle rootHandle;
    Routine::Handle leaf;
    Component* owner = nullptr;
    std::weak_ptr<void> ownerAlive;
    bool running = false;       // inside resume(): must not be destroyed now
    bool stopRequested = false;
    bool finished = false;

    void DestroyFrames()
    {
        if (rootHandle) {
            // The root owns its awaited children through their Routine temporaries.
            rootHandle.destroy();
            rootHandle = {};
            leaf = {};
        }
        finished = true;
    }
};

namespace {
std::vector<std::shared_ptr<RoutineState>>& All()
{
    static std::vector<std::shared_ptr<RoutineState>> all;
    return all;
}

void Resume(const std::shared_ptr<RoutineState>& state)
{
    Routine::Handle leaf = state->leaf;
    leaf.promise().ready = nullptr;
    leaf.promise().endOfFrame = false;
    leaf.promise().dueAt = -1;
    state->running = true;
    leaf.resume();
    state->running = false;
    if (state->stopRequested || state->finished) state->DestroyFrames();
}

void Prune()
{
    auto& all = All();
    all.erase(std::remove_if(all.begin(), all.end(), [](auto& s) { return s->finished; }), all.end());
}

void RunPass(bool endOfFrame)
{
    // Routines started during this pass wait for the next one.
    auto snapshot = All();
    for (auto& s : snapshot) {
        if (s->finished) continue;
        if (s->ownerAlive.expired()) {
            s->DestroyFrames();
            continue;
        }
        auto& p = s->leaf.promise();
        if (p.endOfFrame != endOfFrame) continue;
        if (endOfFrame || (p.ready && p.ready())) Resume(s);
    }
    Prune();
}
} // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept
{
    auto& p = h.promise();
    if (p.parent) {
        if (p.root) p.root->leaf = p.parent;
        return p.parent;
    }
    if (p.root) p.root->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception()
{
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine: uncaught exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine: uncaught exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept
{
    if (this != &o) {
        if (handle) handle.destroy();
        handle = o.handle;
        o.handle = {};
    }
    return *this;
}

Routine::~Routine()
{
    if (handle) handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept
{
    auto& p = handle.promise();
    p.parent = caller;
    p.root = caller.promise().root;
    if (p.root) p.root->leaf = handle;
    return handle;
}

bool RoutineHandle::IsRunning() const
{
    auto s = state.lock();
    return s && !s->finished && !s->stopRequested;
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    if (!routine.Valid()) return {};
    if (!IsActiveAndEnabled()) {
        Log::Warning("StartRoutine: the component is inactive; the routine was not started");
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->rootHandle = routine.Release();
    state->leaf = state->rootHandle;
    state->owner = this;
    state->ownerAlive = Lifetime();
    state->rootHandle.promise().root = state;
    All().push_back(state);
    // Runs at once up to its first wait, as a started routine does.
    Resume(state);
    // The promise holds the state too; break that cycle once it is over.
    return RoutineHandle{state};
}

void Component::StopRoutine(const RoutineHandle& handle)
{
    auto s = handle.state.lock();
    if (!s || s->finished || s->owner != this) return;
    if (s->running) s->stopRequested = true;
    else s->DestroyFrames();
}

void Component::StopAllRoutines()
{
    // By index: destroying a frame runs its locals' destructors, which may start routines.
    auto& all = All();
    for (size_t i = 0; i < all.size(); ++i) {
        std::shared_ptr<RoutineState> s = all[i];
        if (s->owner != this || s->finished) continue;
        if (s->running) s->stopRequested = true;
        else s->DestroyFrames();
    }
}

void RoutineScheduler::Tick() { RunPass(false); }
void RoutineScheduler::TickEndOfFrame() { RunPass(true); }

int RoutineScheduler::RunningCount()
{
    int n = 0;
    for (auto& s : All())
        if (!s->finished) ++n;
    return n;
}

float RoutineScheduler::NextDue()
{
    float due = 1e30f;
    for (auto& s : All()) {
        if (s->finished) continue;
        const auto& p = s->leaf.promise();
        if (!p.ready && !p.endOfFrame) continue; // waits for nothing: never goes on
        // A scaled clock that changed pace since the wait began no longer keeps to its due time.
        if (p.endOfFrame || p.dueAt < 0 || Time::timeScale != 1 || s->ownerAlive.expired()) return Time::unscaledTime;
        due = std::min(due, p.dueAt);
    }
    return due;
}

void RoutineScheduler::Reset()
{
    // Frames destroyed here may start routines; keep going until none is left.
    for (int pass = 0; pass < 8 && !All().empty(); ++pass) {
        auto all = std::move(All());
        All().clear();
        for (auto& s : all)
            if (!s->running) s->DestroyFrames();
    }
    All().clear();
}

namespace Wait {
Awaiter NextFrame()
{
    int frame = Time::frameCount;
    return {[frame] { return Time::frameCount > frame; }};
}

Awaiter Seconds(float seconds)
{
    int frame = Time::frameCount;
    float until = Time::time + seconds;
    // Due in real time only while time runs at its own pace; a scaled clock is checked every frame.
    const float due = Time::timeScale == 1 ? Time::unscaledTime + seconds : -1;
    return {[frame, until] { return Time::frameCount > frame && Time::time >= until; }, false, due};
}

Awaiter RealSeconds(float seconds)
{
    int frame = Time::frameCount;
    float until = Time::unscaledTime + seconds;
    return {[frame, until] { return Time::frameCount > frame && Time::unscaledTime >= until; }, false, until};
}

Awaiter EndOfFrame() { return {nullptr, true}; }

Awaiter Until(std::function<bool()> predicate) { return {std::move(predicate)}; }

Awaiter While(std::function<bool()> predicate)
{
    return {[p = std::move(predicate)] { return !p(); }};
}
} // namespace Wait

} // namespace engine
