/*
 * Lays out tweens, gaps and callbacks as timed items in a SequenceCore. Each building call first
 * passes CanBuild or CanNest; a refused call leaves the timeline unchanged and still returns the
 * sequence for chaining. Two values steer the layout: length, where appended items go, and
 * lastStart, where joined tweens go. Appending A (1 s) and B (2 s), then joining C, starts them at
 * 0, 1 and 1.
 */
#include "engine/tween/sequence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/node.h"
#include "engine/tween/tween_core.h"

namespace engine {

namespace {
using detail::SequenceCore;

// The cast is unchecked: the handle must hold a SequenceCore, as Create makes it.
SequenceCore* Seq(const std::shared_ptr<detail::TweenCore>& c) { return static_cast<SequenceCore*>(c.get()); }

// Turns NaN, infinite and negative times into 0, so they cannot spoil the length.
float Sanitize(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

// A sequence is laid out before it plays; once started its timeline is fixed.
bool CanBuild(const std::shared_ptr<detail::TweenCore>& seq, const char* what)
{
    if (!seq) return false;
    // elapsed includes the delay, so a sequence still waiting out its delay is closed to building
    // as well.
    if (seq->killed || seq->started || seq->elapsed > 0) {
        Log::Warning(std::string("Sequence.") + what + ": the sequence has already started or was killed");
        return false;
    }
    return true;
}

bool CanNest(const std::shared_ptr<detail::TweenCore>& seq, const TweenHandle& tween, const char* what)
{
    if (!CanBuild(seq, what)) return false;
    const auto& c = tween.Core();
    const char* problem = nullptr;
    // The empty test has to come first, since the later ones read through the pointer.
    if (!c) problem = "the tween is empty";
    else if (c == seq) problem = "a sequence cannot hold itself";
    else if (c->nested) problem = "the tween is already in a sequence";
    else if (c->killed) problem = "the tween was killed";
    else if (c->started || c->elapsed > 0) problem = "the tween has already started";
    if (problem) {
        Log::Warning(std::string("Sequence.") + what + ": " + problem);
        return false;
    }
    // An endless tween has no finite span to lay out, so the tween itself is changed to one loop.
    if (c->loops < 0) {
        Log::Warning(std::string("Sequence.") + what + ": an endless tween plays once inside a sequence");
        c->loops = 1;
    }
    return true;
}

void Place(SequenceCore& s, float at, const std::shared_ptr<detail::TweenCore>& c)
{
    c->nested = true;
    // Play is ignored on a nested tween, so one paused earlier has to be set going here.
    c->playing = true;
    s.items.push_back({at, c, nullptr});
    s.lastStart = at;
    // With length 2, a 1 s tween placed at 0.5 leaves it at 2, while a 3 s tween raises it to 3.5.
    s.length = std::max(s.length, at + c->Span());
}

void Shift(SequenceCore& s, float by)
{
    // Moving lastStart along with the items keeps a later Join beside the same tween.
    for (auto& it : s.items) it.start += by;
    s.length += by;
    s.lastStart += by;
}
} // namespace

Sequence Sequence::Create()
{
    auto core = std::make_shared<SequenceCore>();
    detail::RegisterCore(core);
    return Sequence(core);
}

Sequence& Sequence::Append(const TweenHandle& tween)
{
    if (CanNest(core, tween, "Append")) Place(*Seq(core), Seq(core)->length, tween.Core());
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween)
{
    if (CanNest(core, tween, "Join")) Place(*Seq(core), Seq(core)->lastStart, tween.Core());
    return *this;
}

Sequence& Sequence::Insert(float atTime, const TweenHandle& tween)
{
    if (CanNest(core, tween, "Insert")) Place(*Seq(core), Sanitize(atTime), tween.Core());
    return *this;
}

Sequence& Sequence::Prepend(const TweenHandle& tween)
{
    if (!CanNest(core, tween, "Prepend")) return *this;
    auto& s = *Seq(core);
    // The span is read after CanNest, which may have cut an endless tween to one loop.
    Shift(s, tween.Core()->Span());
    // Place adds at the back; the rotation then turns A, B, P into P, A, B. lastStart is now 0, so
    // a following Join runs beside P.
    Place(s, 0.0f, tween.Core());
    // Items run in list order going forward: the prepended one comes first.
    std::rotate(s.items.rbegin(), s.items.rbegin() + 1, s.items.rend());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds)
{
    // A gap is not an item: the length alone grows, and the next append starts after it.
    if (CanBuild(core, "AppendInterval")) Seq(core)->length += Sanitize(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds)
{
    if (CanBuild(core, "PrependInterval")) Shift(*Seq(core), Sanitize(seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback)
{
    // Takes no time and leaves lastStart alone, so a later Join still pairs with the last tween.
    if (CanBuild(core, "AppendCallback")) Seq(core)->items.push_back({Seq(core)->length, nullptr, std::move(callback)});
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback)
{
    if (!CanBuild(core, "InsertCallback")) return *this;
    auto& s = *Seq(core);
    float at = Sanitize(atTime);
    s.items.push_back({at, nullptr, std::move(callback)});
    // A callback beyond the end extends the sequence, so the playhead can reach it.
    s.length = std::max(s.length, at);
    return *this;
}

Sequence& Sequence::SetLoops(int loops, LoopType type)
{
    if (!core) return *this;
    // The length may still grow, so an endless loop is checked again when the sequence first plays.
    core->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    core->loopType = type;
    return *this;
}

Sequence& Sequence::Goto(float seconds, bool andPlay)
{
    // A nested sequence is driven by its parent, so it cannot be moved on its own.
    if (!core || core->nested || core->killed) return *this;
    if (core->TargetGone()) {
        core->MarkKilled(false);
        return *this;
    }
    // Has to precede the use of the loop settings, as the length is final only now.
    core->ValidateLoops();
    float t = std::clamp(Sanitize(seconds), 0.0f, core->Duration());
    // Lets a finished sequence be moved and played again.
    core->complete = false;
    // elapsed counts from before the delay: with a delay of 1, Goto(2) sets it to 3.
    core->elapsed = core->delay + t;
    core->SetTime(core->elapsed, false);
    core->playing = andPlay;
    return *this;
}

} // namespace engine
