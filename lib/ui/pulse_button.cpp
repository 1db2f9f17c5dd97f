#include "lib/ui/pulse_button.h"

#include "engine/scene/node.h"
#include "engine/tween/tween.h"

namespace spectrel::ui {

using engine::Ease;
using engine::Tween;

// Built on first use rather than on creation, so a TargetTransform set right after adding the
// component is the one that pulses.
void PulseButton::BuildPulse()
{
    if (Pulse.Valid()) return;
    engine::Node* target = TargetTransform ? TargetTransform : node();
    TargetTransform = target;
    Pulse = engine::Sequence::Create()
                .Append(Tween::Scale(target, Scale, 0.1f).SetEase(Ease::InSine))
                .Append(Tween::Scale(target, 1.0f, 1.0f).SetEase(Ease::OutSine))
                .SetLoops(-1, engine::LoopType::Restart)
                .SetAutoKill(false)
                .SetTarget(target)
                .Pause();
}

void PulseButton::Start() { PlayAnimation(IsPlaying); }

void PulseButton::PlayAnimation(bool isPlaying)
{
    IsPlaying = isPlaying;
    BuildPulse();
    if (isPlaying)
        Pulse.Play();
    else
        Pulse.Rewind();
}

void PulseButton::OnDestroy() { Pulse.Kill(); }

} // namespace spectrel::ui
