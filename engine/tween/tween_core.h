#pragma once
// Internals shared by tweens and sequences: one timeline with delay, loops and callbacks.
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/tween.h"

namespace engine::detail {

// What a value tween writes: its start is read once, then fractions of the way are applied.
class Track {
public:
    virtual ~Track() = default;
    virtual void Capture(bool relative) = 0;
    virtual void Apply(float fraction) = 0;
    // False when the value is of another kind than the track animates.
    virtual bool SetFrom(const TweenValue& value) = 0;
    // Writes the given start value now (From with setNow).
    virtual void ApplyFrom() = 0;
};

class TweenCore {
public:
    virtual ~TweenCore() = default;

    // One loop, seconds.
    virtual float Duration() const = 0;
    // Shows the state at a time of one loop (direction already resolved); fire runs callbacks passed.
    virtual void GotoLocal(float local, bool fire) = 0;
    // Back to the start values of everything that has started, running no callbacks.
    virtual void ResetToStart() = 0;
    virtual void KillTargetNested(const void* target, int& count) { (void)target; (void)count; }
    // Drops closures once nothing will run them again (breaks cycles through captured handles).
    virtual void Release();

    // Total span: delay plus every loop; infinity for endless loops.
    float Span() const;
    bool TargetGone() const { return linked && link.expired(); }
    // Positions the whole timeline at `time` seconds since it began (delay included). True when past the end.
    bool SetTime(float time, bool fire);

    // Root-level driving and control.
    void Advance(float dt);
    void Finish();
    void MarkKilled(bool runOnKill);
    void Rewind();
    void CompleteNow();
    void ValidateLoops();

    // --- settings
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool autoKill = true;
    bool linked = false;
    std::weak_ptr<void> link;
    const void* target = nullptr;
    const Node* targetNode = nullptr; // the node SetTarget named (a component's own node)
    // Bound to a node out of the scene's active part: whatever it moves there cannot show now.
    bool Hidden() const;
    std::function<void()> onComplete, onUpdate, onStart, onKill;

    // --- state
    bool playing = true;
    bool killed = false;
    bool complete = false;
    bool started = false;   // the delay has passed once
    bool nested = false;    // owned and driven by a sequence
    bool validated = false; // the loop settings were checked at first play
    float elapsed = 0;      // root playhead, delay included
    float time = 0;         // last time given to SetTime
    int curLoop = 0;
    int completedLoops = 0;
    int foldedLoops = 0;    // whole loops taken off the playhead of an endless tween to keep it precise
};

class ValueTween : public TweenCore {
public:
    float Duration() const override { return duration; }
    void GotoLocal(float local, bool fire) override;
    void ResetToStart() override;
    void Release() override;

    float duration = 0;
    bool relative = false;
    bool captured = false;
    std::unique_ptr<Track> track;

private:
    void ApplyFraction(float fraction);
};

class SequenceCore : public TweenCore {
public:
    SequenceCore() { ease = Ease::Linear; }
    float Duration() const override { return length; }
    void GotoLocal(float local, bool fire) override;
    void ResetToStart() override;
    void KillTargetNested(const void* target, int& count) override;
    void Release() override;

    // A nested tween or a callback (tween null) at a time of the timeline.
    struct Item {
        float start = 0;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool fired = false;
        bool childComplete = false;
    };
    std::vector<Item> items;
    float length = 0;
    float lastStart = 0; // where Join places the next tween
    float head = 0;      // last timeline position shown (eased)
    bool touched = false;

    void GotoTimeline(float t, bool fire);
};

// Registers a new root tween or sequence with the manager.
void RegisterCore(const std::shared_ptr<TweenCore>& core);

} // namespace engine::detail
