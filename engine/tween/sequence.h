#pragma once
// Sequences: tweens, intervals and callbacks placed on one timeline that plays as a whole.
#include <functional>

#include "engine/tween/tween.h"

namespace engine {

// Built with chained calls; a tween put into a sequence no longer plays on its own.
// Nested tweens read their start values when the playhead first reaches them.
class Sequence : public TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> c) : TweenControls(std::move(c)) {}

    // A new, empty sequence that plays from the next tick unless paused.
    static Sequence Create();

    // --- building (before the sequence starts)
    // At the end of the sequence.
    Sequence& Append(const TweenHandle& tween);
    // At the start time of the last tween appended, joined or inserted.
    Sequence& Join(const TweenHandle& tween);
    // At this time from the start; the sequence grows to hold it.
    Sequence& Insert(float atTime, const TweenHandle& tween);
    // Puts it first and shifts everything else later.
    Sequence& Prepend(const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atTime, std::function<void()> callback);

    // --- settings (SetEase eases the sequence's own timeline as a whole; nested tweens keep theirs too)
    // loops -1 is endless; an endless loop of zero length is refused.
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart);

    // --- control
    // Moves the playhead to a time of the first loop without running callbacks.
    Sequence& Goto(float seconds, bool andPlay = false);
};

} // namespace engine
