#pragma once
// The start-up progress: a slowly turning mark over a centred row of dots, one per loading stage,
// coming out of black at the start and going back to black at the end.
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "lib/ui/basic_loading_widget.h"

namespace vantor::ui {

class LoadingWidget : public spectrel::ui::BasicLoadingWidget {
public:
    engine::SpriteRenderer* Fader = nullptr; // covers the widget
    engine::Node* Spinner = nullptr;
    float RotationSpeed = 6;                 // degrees per second
    std::vector<engine::Node*> Dots;         // one per start-up stage

    void Advance(int stage, const std::string& stageName) override;
    engine::Routine Finish() override;

    // Builds the widget in world space for a camera showing about one unit per reference pixel
    // around the origin, with `dotCount` dots. The object is persistent across scene loads.
    static LoadingWidget* Build(int dotCount = 7);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Tween FadeFader(float to, float duration);
    engine::Tween faderFade;
};

} // namespace vantor::ui
