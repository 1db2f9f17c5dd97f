#pragma once
// A gentle endless pulse that draws the eye to a "next" button.
#include "engine/scene/component.h"
#include "engine/tween/sequence.h"

namespace spectrel::ui {

class PulseButton : public engine::Component {
public:
    engine::Node* TargetTransform = nullptr; // this object when empty
    engine::Sequence Pulse;
    float Scale = 1.15f;
    bool IsPlaying = true;

    // Plays the pulse, or rewinds it to its start and stops.
    void PlayAnimation(bool isPlaying);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void BuildPulse();
};

} // namespace spectrel::ui
