#pragma once
// A waiting indicator: the image turns a quarter at a time with a soft overshoot; when loading is
// done it shrinks away and its backdrop fades.
#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/tween/sequence.h"

namespace engine {
class Image;
class Node;
} // namespace engine

namespace spectrel::ui {

class UILoadingSpinner : public engine::Component {
public:
    float Delay = 0.25f;   // pause between quarter turns
    float Duration = 2.0f; // length of one quarter turn
    engine::Image* Image = nullptr;
    engine::Image* BackgroundImage = nullptr;
    engine::Node* ImageTransform = nullptr;
    engine::Color BackgroundColor = engine::Color::white();

    // Plays the ending, then deactivates the spinner.
    engine::Routine FinishLoading();

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void BuildSequences();

    engine::Sequence masterSequence;
    engine::Sequence endSequence;
    engine::Quaternion turnBase;  // rotation before the current quarter turn
};

} // namespace spectrel::ui
