/*
 * Creates value tweens and implements the controls that tweens and sequences share. A factory
 * wraps a getter and setter in a Track, Make puts that into a registered ValueTween core, and Bind
 * ties node tweens to their node's lifetime. The track fixes its start in Capture and then writes
 * a value for each eased fraction in Apply. Settings and controls change the core behind the
 * handle, so copies of a handle steer the same tween, and calls on an empty handle do nothing.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/node.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween_core.h"

namespace engine {

namespace {
using detail::Track;
using detail::ValueTween;

// The fraction is not clamped, so curves that overshoot can pass the target: from 0 to 10, a
// fraction of 1.1 gives 11. GetSetTrack needs one overload for each type it animates.
float LerpValue(float a, float b, float t) { return a + (b - a) * t; }
Vector2 LerpValue(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
Vector3 LerpValue(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
Color LerpValue(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }
Quaternion LerpValue(Quaternion a, Quaternion b, float t) { return Quaternion::SlerpUnclamped(a, b, t); }

float AddValue(float a, float b) { return a + b; }
Vector2 AddValue(Vector2 a, Vector2 b) { return a + b; }
Vector3 AddValue(Vector3 a, Vector3 b) { return a + b; }
Color AddValue(Color a, Color b) { return a + b; }
// Rotations combine by multiplication, where the order matters: the start comes first, the offset
// second.
Quaternion AddValue(Quaternion a, Quaternion b) { return a * b; }

// Any value read and written through a getter and setter.
template <typename T>
class GetSetTrack : public Track {
public:
    // Stores the target alone; the start value is read later, in Capture.
    GetSetTrack(std::function<T()> g, std::function<void(T)> s, T to) : get(std::move(g)), set(std::move(s)), end(to) {}

    // Fixes the start value and makes a relative target absolute: from 2 with an offset of 3, end
    // becomes 5. As end is overwritten, a second relative Capture would add the start again.
    void Capture(bool relative) override
    {
        // A start given through From wins over the getter; without either, the start is the type's
        // default value.
        if (!hasFrom && get) from = get();
        if (relative) end = AddValue(from, end);
    }
    void Apply(float f) override
    {
        if (set) set(LerpValue(from, end, f));
    }
    // The variant must hold exactly T. On a mismatch the track is left unchanged and Tween::From
    // logs the warning.
    bool SetFrom(const TweenValue& v) override
    {
        const T* p = std::get_if<T>(&v);
        if (!p) return false;
        from = *p;
        hasFrom = true;
        return true;
    }
    // Tween::From calls this after SetFrom has succeeded, so the start value is known.
    void ApplyFrom() override
    {
        if (set) set(from);
    }

private:
    std::function<T()> get;
    std::function<void(T)> set;
    T from{}, end;
    // Tells Capture not to replace the given start.
    bool hasFrom = false;
};

// Moves only the alpha of a colour; the other channels are read each time so others may change them.
class ColorAlphaTrack : public Track {
public:
    ColorAlphaTrack(std::function<Color()> g, std::function<void(Color)> s, float to)
        : get(std::move(g)), set(std::move(s)), end(to) {}

    void Capture(bool relative) override
    {
        if (!hasFrom && get) from = get().a;
        // From an alpha of 0.2, a relative 0.5 ends at 0.7.
        if (relative) end += from;
    }
    void Apply(float f) override { Write(LerpValue(from, end, f)); }
    bool SetFrom(const TweenValue& v) override
    {
        // Takes a plain alpha or a whole colour, of which the alpha alone is used.
        if (const float* p = std::get_if<float>(&v)) from = *p;
        else if (const Color* c = std::get_if<Color>(&v)) from = c->a;
        else return false;
        hasFrom = true;
        return true;
    }
    void ApplyFrom() override { Write(from); }

private:
    void Write(float a)
    {
        // Needs the getter as well as the setter, since the other channels come from the current
        // colour.
        if (get && set) set(get().WithAlpha(a));
    }
    std::function<Color()> get;
    std::function<void(Color)> set;
    float from = 0, end;
    bool hasFrom = false;
};

// fmod keeps the sign of its input, so -30 stays -30 and needs a full turn added to become 330.
float Wrap360(float deg)
{
    float r = std::fmod(deg, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

// Euler angles, each axis turning the shortest way to its target.
class EulerTrack : public Track {
public:
    EulerTrack(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 to)
        : get(std::move(g)), set(std::move(s)), end(to) {}

    // Works out how far each axis turns, which Apply then scales; it has to run before Apply.
    void Capture(bool relative) override
    {
        if (!hasFrom && get) from = get();
        // A relative turn is used as given, so 720 makes two full turns instead of being shortened
        // to none.
        if (relative) {
            delta = end;
            return;
        }
        // From 350 to 10 the plain difference is -340, which becomes +20. Wrapped angles differ by
        // at most one turn, so one correction is enough. An exact half turn keeps its sign: 0 to
        // 180 turns forwards, 270 to 90 backwards.
        auto shortest = [](float a, float b) {
            float d = Wrap360(b) - Wrap360(a);
            if (d > 180.0f) d -= 360.0f;
            if (d < -180.0f) d += 360.0f;
            return d;
        };
        delta = {shortest(from.x, end.x), shortest(from.y, end.y), shortest(from.z, end.z)};
    }
    void Apply(float f) override
    {
        // The result may leave the 0 to 360 range, as 350 + 20 = 370 does, so the setter has to
        // accept such angles.
        if (set) set(from + delta * f);
    }
    bool SetFrom(const TweenValue& v) override
    {
        const Vector3* p = std::get_if<Vector3>(&v);
        if (!p) return false;
        from = *p;
        hasFrom = true;
        return true;
    }
    void ApplyFrom() override
    {
        if (set) set(from);
    }

private:
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;
    Vector3 from, end, delta;
    bool hasFrom = false;
};

// Common end of the factories. A NaN, infinite or negative duration becomes 0, and the core is
// complete before it is registered.
Tween Make(std::unique_ptr<Track> track, float duration)
{
    auto core = std::make_shared<ValueTween>();
    core->duration = std::isfinite(duration) && duration > 0 ? duration : 0.0f;
    core->track = std::move(track);
    detail::RegisterCore(core);
    return Tween(core);
}

// Callers name T explicitly, so their lambdas convert to std::function; deducing T from a lambda
// would not compile.
template <typename T>
Tween MakeGetSet(std::function<T()> g, std::function<void(T)> s, T to, float duration)
{
    return Make(std::make_unique<GetSetTrack<T>>(std::move(g), std::move(s), to), duration);
}

// Node tweens hold the node's lifetime token: once it is gone they are killed before touching it.
Tween Bind(Tween t, Node* node)
{
    t.SetTarget(node);
    return t;
}

// On failure the factory returns an empty Tween, on which further chained calls do nothing.
bool CheckNode(Node* node, const char* what)
{
    if (node && !node->IsDestroyed()) return true;
    Log::Warning(std::string("Tween.") + what + ": the node is missing or destroyed");
    return false;
}

// The cast is unchecked: a Tween handle must hold a ValueTween, as Make creates it.
ValueTween* AsValue(const std::shared_ptr<detail::TweenCore>& c) { return static_cast<ValueTween*>(c.get()); }
} // namespace

// ---------------------------------------------------------------- factories

Tween Tween::Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration)
{
    // Nothing ties this tween to the objects its functions capture. The caller has to keep them
    // alive or link a lifetime with SetTarget or SetLink; the same holds for the other getter and
    // setter factories.
    return MakeGetSet<float>(std::move(getter), std::move(setter), to, duration);
}

Tween Tween::Vector2To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to, float duration)
{
    return MakeGetSet<Vector2>(std::move(getter), std::move(setter), to, duration);
}

Tween Tween::Vector3To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to, float duration)
{
    return MakeGetSet<Vector3>(std::move(getter), std::move(setter), to, duration);
}

Tween Tween::ColorTo(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration)
{
    return MakeGetSet<Color>(std::move(getter), std::move(setter), to, duration);
}

Tween Tween::Alpha(std::function<Color()> getter, std::function<void(Color)> setter, float to, float duration)
{
    // Animates the alpha channel, while the float overload below treats its value like any other
    // number.
    return Make(std::make_unique<ColorAlphaTrack>(std::move(getter), std::move(setter), to), duration);
}

Tween Tween::Alpha(std::function<float()> getter, std::function<void(float)> setter, float to, float duration)
{
    return MakeGetSet<float>(std::move(getter), std::move(setter), to, duration);
}

Tween Tween::QuaternionTo(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion to,
                          float duration)
{
    // Interpolates along the rotation itself, not through Euler angles.
    return MakeGetSet<Quaternion>(std::move(getter), std::move(setter), to, duration);
}

Tween Tween::Move(Node* node, Vector3 to, float duration)
{
    // Tested before the lambdas capture the raw pointer; from then on the link made by Bind guards
    // it.
    if (!CheckNode(node, "Move")) return {};
    return Bind(MakeGetSet<Vector3>([node] { return node->position(); }, [node](Vector3 v) { node->SetPosition(v); },
                                    to, duration),
                node);
}

Tween Tween::LocalMove(Node* node, Vector3 to, float duration)
{
    if (!CheckNode(node, "LocalMove")) return {};
    // Works in the parent's space, where Move uses world positions.
    return Bind(MakeGetSet<Vector3>([node] { return node->localPosition(); },
                                    [node](Vector3 v) { node->SetLocalPosition(v); }, to, duration),
                node);
}

Tween Tween::LocalMoveZ(Node* node, float to, float duration)
{
    if (!CheckNode(node, "LocalMoveZ")) return {};
    return Bind(MakeGetSet<float>([node] { return node->localPosition().z; },
                                  [node](float z) {
                                      // Reads the whole position on each write and replaces z
                                      // alone, so other tweens can move x and y meanwhile.
                                      Vector3 p = node->localPosition();
                                      p.z = z;
                                      node->SetLocalPosition(p);
                                  },
                                  to, duration),
                node);
}

Tween Tween::Scale(Node* node, Vector3 to, float duration)
{
    if (!CheckNode(node, "Scale")) return {};
    return Bind(MakeGetSet<Vector3>([node] { return node->localScale(); },
                                    [node](Vector3 v) { node->SetLocalScale(v); }, to, duration),
                node);
}

Tween Tween::Scale(Node* node, float uniform, float duration)
{
    // The other overload checks the node, so a bad one is reported under "Scale".
    return Scale(node, Vector3(uniform, uniform, uniform), duration);
}

Tween Tween::ScaleX(Node* node, float to, float duration)
{
    if (!CheckNode(node, "ScaleX")) return {};
    return Bind(MakeGetSet<float>([node] { return node->localScale().x; },
                                  [node](float x) {
                                      // As in LocalMoveZ, the other axes are read afresh, so
                                      // ScaleX and ScaleY can run on one node together.
                                      Vector3 s = node->localScale();
                                      s.x = x;
                                      node->SetLocalScale(s);
                                  },
                                  to, duration),
                node);
}

Tween Tween::ScaleY(Node* node, float to, float duration)
{
    if (!CheckNode(node, "ScaleY")) return {};
    return Bind(MakeGetSet<float>([node] { return node->localScale().y; },
                                  [node](float y) {
                                      Vector3 s = node->localScale();
                                      s.y = y;
                                      node->SetLocalScale(s);
                                  },
                                  to, duration),
                node);
}

Tween Tween::Rotate(Node* node, Vector3 eulerTo, float duration)
{
    if (!CheckNode(node, "Rotate")) return {};
    // EulerTrack turns each axis separately by the shorter way: from 350 to 10 degrees it goes 20
    // forwards. SetRelative skips that shortening.
    return Bind(Make(std::make_unique<EulerTrack>([node] { return node->eulerAngles(); },
                                                  [node](Vector3 e) { node->SetRotation(Quaternion::Euler(e)); },
                                                  eulerTo),
                     duration),
                node);
}

Tween Tween::LocalRotate(Node* node, Vector3 eulerTo, float duration)
{
    if (!CheckNode(node, "LocalRotate")) return {};
    return Bind(Make(std::make_unique<EulerTrack>([node] { return node->localEulerAngles(); },
                                                  [node](Vector3 e) { node->SetLocalEulerAngles(e); }, eulerTo),
                     duration),
                node);
}

Tween Tween::LocalRotate(Node* node, Quaternion to, float duration)
{
    if (!CheckNode(node, "LocalRotate")) return {};
    // One turn between two rotations, unlike the Euler overload, which moves three angles. With
    // SetRelative the target is multiplied onto the start rotation.
    return Bind(MakeGetSet<Quaternion>([node] { return node->localRotation(); },
                                       [node](Quaternion q) { node->SetLocalRotation(q); }, to, duration),
                node);
}

// ---------------------------------------------------------------- settings

Tween& Tween::SetLoops(int loops, LoopType type)
{
    if (!core) return *this;
    // An endless loop needs a length above zero to make progress, so it is cut to a single run.
    if (loops < 0 && core->Duration() <= 0) {
        Log::Warning("Tween.SetLoops: an endless loop of zero length was refused");
        loops = 1;
    }
    // Negative counts become -1 and 0 becomes 1, so the core has one form for endless and no empty
    // case.
    core->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    core->loopType = type;
    return *this;
}

Tween& Tween::SetRelative(bool relative)
{
    // Sets a flag; the offset itself is worked out when the track captures its start.
    if (core) AsValue(core)->relative = relative;
    return *this;
}

Tween& Tween::From(TweenValue from, bool setNow)
{
    if (!core) return *this;
    auto* v = AsValue(core);
    // A refused value leaves the earlier start in place, and the tween still runs.
    if (!v->track || !v->track->SetFrom(from)) {
        Log::Warning("Tween.From: the value is not of the kind this tween animates");
        return *this;
    }
    // Shows the start value at once instead of when the tween begins, which matters with a delay.
    // The target is tested first, as the setter may hold a raw pointer to it.
    if (setNow && !v->TargetGone()) v->track->ApplyFrom();
    return *this;
}

// ---------------------------------------------------------------- settings and control shared with sequences

template <class Self>
Self& TweenControls<Self>::SetEase(Ease e)
{
    if (core) core->ease = e;
    return Me();
}

template <class Self>
Self& TweenControls<Self>::SetDelay(float seconds)
{
    // Invalid or negative delays count as none.
    if (core) core->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    return Me();
}

template <class Self>
Self& TweenControls<Self>::SetUpdate(bool unscaledTime)
{
    if (core) core->unscaled = unscaledTime;
    return Me();
}

template <class Self>
Self& TweenControls<Self>::SetAutoKill(bool autoKill)
{
    if (core) core->autoKill = autoKill;
    return Me();
}

template <class Self>
Self& TweenControls<Self>::SetTarget(const Node* node)
{
    // SetLink clears targetNode, so the node has to be set after it.
    if (node) SetLink(node->Lifetime(), node);
    if (node && core) core->targetNode = node;
    return Me();
}

template <class Self>
Self& TweenControls<Self>::SetTarget(const Component* component)
{
    // The link follows the component's own lifetime, so the tween ends with the component even if
    // its node lives on.
    if (component) SetLink(component->Lifetime(), component);
    if (component && core) core->targetNode = component->node();
    return Me();
}

template <class Self>
Self& TweenControls<Self>::SetLink(std::weak_ptr<void> lifetime, const void* target)
{
    if (!core) return Me();
    // A weak pointer: the tween notices the end of its target but does not keep it alive.
    core->link = std::move(lifetime);
    // An empty weak pointer looks the same as an expired one, so this flag tells a tween without a
    // target from one whose target is gone.
    core->linked = true;
    core->target = target;
    core->targetNode = nullptr; // SetTarget names it after linking
    return Me();
}

template <class Self>
Self& TweenControls<Self>::OnComplete(std::function<void()> callback)
{
    // There is one slot for each kind of callback, so setting it again replaces the earlier one.
    if (core) core->onComplete = std::move(callback);
    return Me();
}

template <class Self>
Self& TweenControls<Self>::OnUpdate(std::function<void()> callback)
{
    if (core) core->onUpdate = std::move(callback);
    return Me();
}

template <class Self>
Self& TweenControls<Self>::OnStart(std::function<void()> callback)
{
    if (core) core->onStart = std::move(callback);
    return Me();
}

template <class Self>
Self& TweenControls<Self>::OnKill(std::function<void()> callback)
{
    if (core) core->onKill = std::move(callback);
    return Me();
}

// A sequence drives the tweens it holds, so their own controls are ignored.
template <class Self>
Self& TweenControls<Self>::Play()
{
    // A completed tween stays stopped here; Restart runs it again.
    if (core && !core->nested && !core->killed && !core->complete) core->playing = true;
    return Me();
}

template <class Self>
Self& TweenControls<Self>::Pause()
{
    if (core && !core->nested) core->playing = false;
    return Me();
}

template <class Self>
Self& TweenControls<Self>::Restart()
{
    if (core && !core->nested && !core->killed) {
        core->Rewind();
        // Rewind may itself kill the tween, so the flag is tested a second time.
        if (!core->killed) core->playing = true;
    }
    return Me();
}

template <class Self>
Self& TweenControls<Self>::Rewind()
{
    if (core && !core->nested) core->Rewind();
    return Me();
}

template <class Self>
Self& TweenControls<Self>::Complete()
{
    if (core && !core->nested) core->CompleteNow();
    return Me();
}

template <class Self>
void TweenControls<Self>::Kill(bool complete)
{
    if (!core || core->killed) return;
    // Completing comes before the kill mark, while the tween can still move to its end. A nested
    // tween skips this step but is still killed.
    if (complete && !core->nested) core->CompleteNow();
    core->MarkKilled(true);
}

// The member bodies live in this source file, so each handle type needs its instantiation here; a
// new one without it would fail to link.
template class TweenControls<Tween>;
template class TweenControls<Sequence>;

} // namespace engine
