/*
 * Runs a looping turn of an image and a one-off ending that shrinks it and fades its backdrop.
 * Both sequences are built once, on the first call that finds ImageTransform set, and are then
 * rewound for reuse. Enabling restores the scale and colour that the ending changed, then starts
 * the loop; finishing waits for the ending and deactivates the node.
 */
#include "lib/ui/ui_loading_spinner.h"

#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace spectrel::ui {

using engine::Ease;
using engine::Tween;

void UILoadingSpinner::BuildSequences()
{
    // Without ImageTransform nothing is built, so a later call can try again; once masterSequence
    // is valid, further calls change nothing.
    if (masterSequence.Valid() || !ImageTransform) return;
    engine::Node* target = ImageTransform;
    // The turn is a 0..-90 value applied on top of where the last turn ended, so the loop restarts
    // its value without the image jumping back.
    turnBase = target->localRotation();
    auto turn = Tween::Float([] { return 0.0f; },
                             [this, target](float angle) {
                                 target->SetLocalRotation(turnBase * engine::Quaternion::Euler({0, 0, angle}));
                             },
                             -90.0f, Duration)
                    .SetEase(Ease::OutBack)
                    .SetTarget(target);
    // The callback sits between the turn and the pause, so turnBase already holds the finished
    // angle when the next loop starts again from 0. Auto-kill is off because OnEnable rewinds this
    // same sequence.
    masterSequence = engine::Sequence::Create()
                         .Append(turn)
                         .AppendCallback([this, target] { turnBase = target->localRotation(); })
                         .AppendInterval(Delay)
                         .SetLoops(-1, engine::LoopType::Restart)
                         .SetAutoKill(false)
                         .SetTarget(this)
                         .Pause();

    endSequence = engine::Sequence::Create().Insert(0, Tween::Scale(target, 0.0f, 0.35f).SetEase(Ease::OutQuart));
    if (engine::Image* back = BackgroundImage)
        endSequence.Insert(0, Tween::Alpha([back] { return back->color; }, [back](engine::Color c) { back->color = c; },
                                           0.0f, 0.5f)
                                  .SetEase(Ease::OutQuart)
                                  .SetTarget(back));
    endSequence.SetAutoKill(false).SetTarget(this).Pause();
}

void UILoadingSpinner::OnEnable()
{
    BuildSequences();
    if (ImageTransform) ImageTransform->SetLocalScale({1, 1, 1});
    if (BackgroundImage) BackgroundImage->color = BackgroundColor;
    if (masterSequence.Valid()) {
        masterSequence.Rewind();
        if (ImageTransform) turnBase = ImageTransform->localRotation();
        masterSequence.Play();
    }
}

// Builders set the parts after adding the component; the first frame catches up.
void UILoadingSpinner::Start()
{
    // An invalid masterSequence means OnEnable ran before ImageTransform was set.
    if (!masterSequence.Valid()) OnEnable();
}

engine::Routine UILoadingSpinner::FinishLoading()
{
    BuildSequences();
    // With no ImageTransform there is no ending to wait for, and the node is deactivated at once.
    if (endSequence.Valid()) {
        endSequence.Rewind();
        endSequence.Play();
        co_await endSequence;
    }
    node()->SetActive(false);
}

void UILoadingSpinner::OnDestroy()
{
    // The tween callbacks hold `this` and raw pointers to the parts, so they must not outlive the
    // component.
    masterSequence.Kill();
    endSequence.Kill();
}

} // namespace spectrel::ui
