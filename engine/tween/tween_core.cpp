/*
 * Turns elapsed time into shown values for tweens and sequences. Tick advances the roots in a
 * static registry, and SetTime resolves delay, loop and direction into a time within one loop.
 * GotoLocal then writes a value tween's track, or positions a sequence's items, which go through
 * SetTime themselves. Callbacks can kill a tween at nearly any step, so the code tests killed
 * again after running them. Killing sets a flag; Tick later releases dead roots and drops their
 * entries.
 */
#include "engine/tween/tween_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/node.h"

namespace engine::detail {

namespace {
struct Registry {
    std::vector<std::shared_ptr<TweenCore>> roots;
    std::vector<std::shared_ptr<TweenCore>> pending; // created during a tick: they start next tick
    bool ticking = false;
};

Registry& Reg()
{
    static Registry r;
    return r;
}

// Callbacks are copied before they run: one may kill or rebuild the tween that owns it.
void Run(const std::function<void()>& f)
{
    if (!f) return;
    auto copy = f;
    copy();
}
} // namespace

void RegisterCore(const std::shared_ptr<TweenCore>& core)
{
    auto& r = Reg();
    (r.ticking ? r.pending : r.roots).push_back(core);
}

// ---------------------------------------------------------------- TweenCore

void TweenCore::Release()
{
    onComplete = nullptr;
    onUpdate = nullptr;
    onStart = nullptr;
    onKill = nullptr;
}

float TweenCore::Span() const
{
    if (loops < 0) return std::numeric_limits<float>::infinity();
    // A delay of 0.5 with three loops of 2 seconds spans 6.5. A loop count of 0 counts as one
    // loop.
    return delay + Duration() * float(std::max(loops, 1));
}

// Runs once, at the first Advance or CompleteNow. A zero-length loop can't move the playhead
// through an endless count, so SetTime would never report such a tween as finished.
void TweenCore::ValidateLoops()
{
    if (validated) return;
    validated = true;
    if (loops < 0 && Duration() <= 0) {
        Log::Warning("Tween: an endless loop of zero length was refused; it plays once");
        loops = 1;
    }
}

// With delay 1, duration 2 and three yoyo loops, t = 4.5 leaves x = 3.5: loop index 1, position
// 1.5, shown as 0.5 because odd loops run backwards. Also returns false when a callback killed the
// tween.
bool TweenCore::SetTime(float t, bool fire)
{
    const float d = Duration();
    time = t;
    if (t < delay) {
        // The started flag stays set, so onStart does not run again when the time next passes the
        // delay.
        if (started) {
            ResetToStart();
            curLoop = 0;
        }
        completedLoops = 0;
        return false;
    }
    if (!started) {
        started = true;
        if (fire) Run(onStart);
        if (killed) return false;
    }
    const float x = t - delay;
    const int n = loops < 0 ? -1 : std::max(loops, 1);
    bool finished = false;
    int idx = 0;
    float pos = 0;
    if (d <= 0) {
        // A finite tween of zero length goes straight to its last loop; GotoLocal of a value tween
        // then uses fraction 1, the end value.
        finished = n >= 0;
        idx = finished ? n - 1 : 0;
    } else if (n >= 0 && x >= d * float(n)) {
        // The end is pinned to the last loop. With three loops of 2 seconds, x = 6 would otherwise
        // give index 3 at position 0, a loop that does not exist.
        finished = true;
        idx = n - 1;
        pos = d;
    } else {
        idx = int(std::floor(x / d));
        pos = std::clamp(x - float(idx) * d, 0.0f, d);
    }
    auto local = [&](int loop, float p) { return (loopType == LoopType::Yoyo && (loop & 1)) ? d - p : p; };
    if (idx > curLoop) {
        // Finish the loop in progress first so its end values and callbacks are not skipped.
        GotoLocal(local(curLoop, d), fire);
        if (killed) return false;
        // For a sequence this also clears the fired flags, so its callbacks can run again in the
        // next loop. Yoyo clears them by playing backwards instead.
        if (loopType == LoopType::Restart) ResetToStart();
    }
    curLoop = idx;
    GotoLocal(local(idx, pos), fire);
    completedLoops = finished ? n : idx;
    return finished;
}

void TweenCore::Advance(float dt)
{
    if (killed || !playing || complete) return;
    if (TargetGone()) {
        // onKill is skipped here because it may use the owner that is gone.
        MarkKilled(false);
        return;
    }
    ValidateLoops();
    elapsed += std::max(dt, 0.0f);
    bool finished = SetTime(elapsed, true);
    if (killed) return;
    const float d = Duration();
    // With 2-second loops and curLoop 5, k is 4: both playheads drop by 8 seconds, curLoop becomes
    // 1 and foldedLoops grows by 4. The position shown is unchanged, and CompletedLoops adds the
    // folded loops back.
    if (loops < 0 && d > 0 && curLoop >= 2) {
        // An even number of loops, so a yoyo keeps its direction.
        int k = curLoop / 2 * 2;
        elapsed -= float(k) * d;
        time -= float(k) * d;
        curLoop -= k;
        completedLoops -= k;
        foldedLoops += k;
    }
    // Silent until the delay has first passed, and run before onComplete. It may kill the tween,
    // hence the second test of killed below.
    if (started) Run(onUpdate);
    if (finished && !killed) Finish();
}

void TweenCore::Finish()
{
    // Set before onComplete runs, so the callback already sees the tween as complete.
    complete = true;
    playing = false;
    Run(onComplete);
    if (autoKill && !killed) MarkKilled(true);
}

void TweenCore::MarkKilled(bool runOnKill)
{
    if (killed) return;
    // Set before onKill runs, so a kill from inside that callback returns at once.
    killed = true;
    playing = false;
    if (runOnKill) Run(onKill);
}

void TweenCore::Rewind()
{
    if (killed) return;
    if (TargetGone()) {
        MarkKilled(false);
        return;
    }
    // Captured start values are kept, so a replay begins from the same values rather than reading
    // the target again.
    if (started) ResetToStart();
    elapsed = 0;
    time = 0;
    curLoop = 0;
    completedLoops = 0;
    foldedLoops = 0;
    complete = false;
    playing = false;
}

void TweenCore::CompleteNow()
{
    if (killed || complete) return;
    if (TargetGone()) {
        MarkKilled(false);
        return;
    }
    ValidateLoops();
    if (loops < 0) {
        // An endless tween completes at the end of the loop it is in.
        if (!started) SetTime(delay, true);
        if (killed) return;
        float d = Duration();
        // An odd yoyo loop plays backwards, so its end is local time 0.
        GotoLocal((loopType == LoopType::Yoyo && (curLoop & 1)) ? 0.0f : d, true);
    } else {
        elapsed = Span();
        SetTime(elapsed, true);
    }
    if (!killed) Finish();
}

// ---------------------------------------------------------------- ValueTween

bool TweenCore::Hidden() const { return targetNode && !TargetGone() && !targetNode->activeInHierarchy(); }

void ValueTween::ApplyFraction(float fraction)
{
    if (track) track->Apply(fraction);
}

void ValueTween::GotoLocal(float local, bool)
{
    if (killed) return;
    if (TargetGone()) {
        killed = true;
        playing = false;
        return;
    }
    // The start is read at the first showing, after the delay, so it includes whatever earlier
    // tweens have written by then.
    if (!captured) {
        captured = true;
        if (track) track->Capture(relative);
    }
    float f = duration > 0 ? local / duration : 1.0f;
    ApplyFraction(Evaluate(ease, f));
}

void ValueTween::ResetToStart()
{
    // Without a captured start nothing has been written, so there is nothing to undo.
    if (killed || !captured) return;
    if (TargetGone()) {
        killed = true;
        playing = false;
        return;
    }
    ApplyFraction(0.0f);
}

void ValueTween::Release()
{
    TweenCore::Release();
    track.reset();
}

// ---------------------------------------------------------------- SequenceCore

void SequenceCore::GotoLocal(float local, bool fire)
{
    float t = local;
    // The ease bends the whole timeline: OutQuad gives 0.75 at halfway, so local 2 of length 4
    // shows second 3.
    if (ease != Ease::Linear && length > 0) t = Evaluate(ease, local / length) * length;
    GotoTimeline(t, fire);
}

void SequenceCore::GotoTimeline(float t, bool fire)
{
    const bool forward = !touched || t >= head;
    touched = true;
    head = t;
    if (forward) {
        // Earlier steps first, so a later tween on the same value starts from where they left it.
        for (size_t i = 0; i < items.size() && !killed; ++i) {
            Item& it = items[i];
            if (!it.tween) {
                if (!it.fired && t >= it.start) {
                    // Marked as passed even when fire is false, so a silent jump does not leave
                    // the callback to run later.
                    it.fired = true;
                    if (fire) Run(it.callback);
                }
                continue;
            }
            TweenCore& c = *it.tween;
            if (c.killed) continue;
            if (c.TargetGone()) {
                c.killed = true;
                continue;
            }
            // An item not yet reached is left alone, or it would capture its start value too
            // early.
            if (t < it.start && !c.started) continue;
            float local = std::clamp(t - it.start, 0.0f, c.Span());
            // Skipping an unchanged time keeps a finished item from writing its end value over a
            // later item that moves the same property.
            if (c.started && local == c.time) continue;
            bool done = c.SetTime(local, fire);
            // onComplete runs once per forward pass. The nested tween is not auto-killed, so the
            // sequence can still rewind or loop it.
            if (done && !it.childComplete) {
                it.childComplete = true;
                c.complete = true; // a routine may be waiting on the nested tween itself
                if (fire) Run(c.onComplete);
            }
        }
    } else {
        // Backwards the later steps are undone first, so the earliest start value is the one left.
        for (size_t i = items.size(); i-- > 0 && !killed;) {
            Item& it = items[i];
            if (!it.tween) {
                // Callbacks do not run backwards; clearing the flag lets them run on the next
                // forward pass.
                if (it.fired && t < it.start) it.fired = false;
                continue;
            }
            TweenCore& c = *it.tween;
            if (c.killed || !c.started) continue;
            if (c.TargetGone()) {
                c.killed = true;
                continue;
            }
            float local = std::clamp(t - it.start, 0.0f, c.Span());
            if (local == c.time) continue;
            c.SetTime(local, fire);
            if (local < c.Span()) it.childComplete = c.complete = false;
        }
    }
}

void SequenceCore::ResetToStart()
{
    for (size_t i = items.size(); i-- > 0;) {
        Item& it = items[i];
        it.fired = false;
        it.childComplete = false;
        if (!it.tween) continue;
        TweenCore& c = *it.tween;
        if (c.killed || !c.started) continue;
        if (c.TargetGone()) {
            c.killed = true;
            continue;
        }
        c.ResetToStart();
        c.complete = false;
        // Matches the local time GotoTimeline computes for an item not yet reached again, so that
        // item is skipped instead of writing its start value over earlier ones.
        c.time = 0;
        c.curLoop = 0;
        c.completedLoops = 0;
    }
    head = 0;
    touched = true;
}

void SequenceCore::KillTargetNested(const void* t, int& count)
{
    for (auto& it : items) {
        if (!it.tween || it.tween->killed) continue;
        if (it.tween->target == t) {
            // Only the flag is set, so a nested tween's onKill does not run. A matching nested
            // sequence counts once and its own items are not visited.
            it.tween->killed = true;
            ++count;
        } else {
            it.tween->KillTargetNested(t, count);
        }
    }
}

void SequenceCore::Release()
{
    TweenCore::Release();
    // Tick releases only roots, so nested tweens must be released through their sequence.
    for (auto& it : items)
        if (it.tween) it.tween->Release();
    items.clear();
}

} // namespace engine::detail

namespace engine {

using detail::Reg;

// ---------------------------------------------------------------- TweenHandle

bool TweenHandle::IsActive() const { return core && !core->killed && !core->TargetGone(); }
bool TweenHandle::IsPlaying() const { return IsActive() && core->playing && !core->complete; }
bool TweenHandle::IsComplete() const { return core && core->complete; }
float TweenHandle::Duration() const { return core ? core->Duration() : 0.0f; }
// Infinity minus the delay is still infinity, so endless loops need no special case.
float TweenHandle::FullDuration() const { return core ? core->Span() - core->delay : 0.0f; }
int TweenHandle::CompletedLoops() const { return core ? core->completedLoops + core->foldedLoops : 0; }

float TweenHandle::Elapsed() const
{
    if (!core || !core->started) return 0;
    float d = core->Duration();
    float x = core->time - core->delay;
    if (d <= 0) return 0;
    // An endless tween completed early keeps its old time, so the full loop is reported directly.
    if (core->complete) return d;
    return std::clamp(x - float(core->curLoop) * d, 0.0f, d);
}

Wait::Awaiter TweenHandle::operator co_await() const
{
    // The weak pointer keeps a waiting routine from holding the tween alive. An empty handle fails
    // to lock and so counts as finished.
    std::weak_ptr<detail::TweenCore> weak = core;
    return Wait::Until([weak] {
        auto c = weak.lock();
        return !c || c->killed || c->complete || c->TargetGone();
    });
}

// ---------------------------------------------------------------- TweenManager

void TweenManager::Tick()
{
    auto& r = Reg();
    // A Tick called from a callback returns here, so nothing advances twice in one pass.
    if (r.ticking) return;
    r.ticking = true;
    const float dt = Time::deltaTime;
    const float udt = Time::unscaledDeltaTime;
    const size_t n = r.roots.size();
    for (size_t i = 0; i < n; ++i) {
        detail::TweenCore* c = r.roots[i].get();
        // Nested tweens can stay listed until the cleanup below; advancing them here would move
        // them apart from their sequence.
        if (!c->nested && !c->killed) c->Advance(c->unscaled ? udt : dt);
    }
    r.ticking = false;
    // Tracks often write plain fields (a colour, an alpha) that no setter reports.
    for (size_t i = 0; i < n; ++i) {
        const detail::TweenCore* c = r.roots[i].get();
        if (!c->nested && !c->killed && c->playing && !c->Hidden()) {
            Node::MarkChanged();
            break;
        }
    }
    // Drop the dead and those now owned by a sequence; only here, so no callback is running.
    auto keep = r.roots.begin();
    for (auto it = r.roots.begin(); it != r.roots.end(); ++it) {
        detail::TweenCore* c = it->get();
        if (c->killed && !c->nested) c->Release();
        if (c->killed || c->nested) continue;
        // Survivors slide down over dropped entries, which keeps their order of creation.
        if (keep != it) *keep = std::move(*it);
        ++keep;
    }
    r.roots.erase(keep, r.roots.end());
    for (auto& p : r.pending) r.roots.push_back(std::move(p));
    r.pending.clear();
}

void TweenManager::KillAll(bool complete)
{
    auto& r = Reg();
    // Works on a copy because callbacks may register new tweens and grow the real list. Tweens
    // created that way are not killed.
    auto all = r.roots;
    all.insert(all.end(), r.pending.begin(), r.pending.end());
    for (auto& c : all) {
        if (c->nested || c->killed) continue;
        if (complete) c->CompleteNow();
        // Does nothing if auto-kill already ended the tween in CompleteNow; otherwise it makes the
        // kill final.
        c->MarkKilled(true);
    }
}

// Components are stored as Component pointers, so a derived pointer is converted before comparing.
int TweenManager::KillTarget(const Node* node) { return KillTarget(static_cast<const void*>(node)); }
int TweenManager::KillTarget(const Component* component) { return KillTarget(static_cast<const void*>(component)); }

namespace {
// Kills the root tweens and sequences bound to the target and, with insideSequences, nested ones too.
int KillBound(const void* target, bool insideSequences)
{
    // Unbound tweens have a null target, so a null here would match them all.
    if (!target) return 0;
    auto& r = Reg();
    int count = 0;
    auto all = r.roots;
    all.insert(all.end(), r.pending.begin(), r.pending.end());
    for (auto& c : all) {
        if (c->nested || c->killed) continue;
        if (c->target == target) {
            // Killing a bound sequence stops everything in it, and it counts as one.
            c->MarkKilled(true);
            ++count;
        } else if (insideSequences) {
            c->KillTargetNested(target, count);
        }
    }
    return count;
}
} // namespace

int TweenManager::KillTarget(const void* target) { return KillBound(target, true); }
// A sequence bound to the target is itself a root, so it is killed too.
int TweenManager::KillFreeTweens(const void* target) { return KillBound(target, false); }

int TweenManager::ActiveCount()
{
    auto& r = Reg();
    int n = 0;
    // Pending entries count as well, so a tween created during a tick is included at once.
    for (auto* list : {&r.roots, &r.pending})
        for (auto& c : *list)
            if (!c->nested && !c->killed && !c->TargetGone()) ++n;
    return n;
}

bool TweenManager::AnyPlaying()
{
    auto& r = Reg();
    for (auto* list : {&r.roots, &r.pending})
        for (auto& c : *list)
            if (!c->nested && !c->killed && !c->TargetGone() && c->playing && !c->complete && !c->Hidden()) return true;
    return false;
}

} // namespace engine
