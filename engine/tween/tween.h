#pragma once
// Tweens: a value animated over time through a getter/setter or a node property.
#include <functional>
#include <memory>
#include <variant>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/tween/ease.h"

namespace engine {

class Node;
class Component;

namespace detail {
class TweenCore;
}

enum class LoopType {
    Restart, // every loop starts again from the start values
    Yoyo,    // every other loop plays backwards
};

// A start value given explicitly instead of read from the target.
using TweenValue = std::variant<float, Vector2, Vector3, Color, Quaternion>;

// What tweens and sequences share: state queries and waiting. An empty handle is inactive.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<detail::TweenCore> c) : core(std::move(c)) {}

    bool Valid() const { return core != nullptr; }
    // Not yet killed (a completed tween with auto-kill off stays active).
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds of one loop, without the delay.
    float Duration() const;
    // Seconds of all loops; infinity for endless loops.
    float FullDuration() const;
    // Position in the current loop, seconds.
    float Elapsed() const;
    int CompletedLoops() const;

    // A routine that co_awaits a tween or sequence resumes once it has completed or been killed.
    Wait::Awaiter operator co_await() const;

    const std::shared_ptr<detail::TweenCore>& Core() const { return core; }
    bool operator==(const TweenHandle& o) const { return core == o.core; }

protected:
    std::shared_ptr<detail::TweenCore> core;
};

// The settings and controls tweens and sequences share; each returns the handle it was called on,
// so calls chain with the caller's own type. Play, Pause, Restart, Rewind and Complete are ignored on a
// tween inside a sequence: the sequence drives it.
template <class Self>
class TweenControls : public TweenHandle {
public:
    TweenControls() = default;
    explicit TweenControls(std::shared_ptr<detail::TweenCore> c) : TweenHandle(std::move(c)) {}

    // --- settings (before it starts)
    Self& SetEase(Ease ease);
    Self& SetDelay(float seconds);
    // Unscaled time ignores Time::timeScale.
    Self& SetUpdate(bool unscaledTime);
    // On by default: killed once complete.
    Self& SetAutoKill(bool autoKill);
    // Killed (never touched again) once the owner is gone; KillTarget finds it by this pointer.
    Self& SetTarget(const Node* node);
    Self& SetTarget(const Component* component);
    Self& SetLink(std::weak_ptr<void> lifetime, const void* target = nullptr);
    Self& OnComplete(std::function<void()> callback);
    Self& OnUpdate(std::function<void()> callback);
    Self& OnStart(std::function<void()> callback);
    Self& OnKill(std::function<void()> callback);

    // --- control
    Self& Play();
    Self& Pause();
    // Back to the start values (of everything that has started) and playing again.
    Self& Restart();
    // Back to the start values, paused.
    Self& Rewind();
    // Jumps to the end values, running the callbacks not yet passed and OnComplete.
    Self& Complete();
    // Stops for good; with complete, jumps to the end first.
    void Kill(bool complete = false);

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

// A single animated value. Chain its settings: Tween::Move(node, to, 0.2f).SetEase(Ease::OutSine).
// A tween plays on its own from creation unless paused or put into a sequence.
class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> c) : TweenControls(std::move(c)) {}

    // --- values through getter and setter. Bind them to their owner with SetTarget.
    static Tween Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    static Tween Vector2To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to, float duration);
    static Tween Vector3To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to, float duration);
    static Tween ColorTo(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration);
    // Only the alpha channel of a colour moves.
    static Tween Alpha(std::function<Color()> getter, std::function<void(Color)> setter, float to, float duration);
    // A plain opacity value (a group's alpha).
    static Tween Alpha(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    // Spherical interpolation between rotations.
    static Tween QuaternionTo(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion to,
                              float duration);

    // --- node properties; the tween is bound to the node and dies with it.
    static Tween Move(Node* node, Vector3 to, float duration);
    static Tween LocalMove(Node* node, Vector3 to, float duration);
    static Tween LocalMoveZ(Node* node, float to, float duration);
    static Tween Scale(Node* node, Vector3 to, float duration);
    static Tween Scale(Node* node, float uniform, float duration);
    // One axis of the local scale; the others are left to whoever else moves them.
    static Tween ScaleX(Node* node, float to, float duration);
    static Tween ScaleY(Node* node, float to, float duration);
    // Euler degrees, each axis the shortest way round.
    static Tween Rotate(Node* node, Vector3 eulerTo, float duration);
    static Tween LocalRotate(Node* node, Vector3 eulerTo, float duration);
    static Tween LocalRotate(Node* node, Quaternion to, float duration);

    // --- settings (before the tween starts)
    // loops -1 is endless; an endless loop of zero length is refused.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is added to the start value.
    Tween& SetRelative(bool relative = true);
    // Start from this value instead of reading the target; setNow applies it at once.
    Tween& From(TweenValue from, bool setNow = false);
};

// Advances every playing tween and sequence once a frame.
class TweenManager {
public:
    static void Tick();
    // Kills everything; with complete each tween first jumps to its end.
    static void KillAll(bool complete = false);
    // Kills the tweens and sequences bound to this target; returns how many.
    static int KillTarget(const Node* node);
    static int KillTarget(const Component* component);
    // The target as given to SetLink.
    static int KillTarget(const void* target);
    // Only those that play on their own; the ones inside sequences are left to their sequence.
    static int KillFreeTweens(const void* target);
    // Tweens and sequences that are alive (playing or paused), not counting those inside sequences.
    static int ActiveCount();
    // Whether one of those is playing (not paused): the next frame may look different.
    static bool AnyPlaying();
};

} // namespace engine
