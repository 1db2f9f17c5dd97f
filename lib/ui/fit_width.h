#pragma once
// Keeps an element no wider than its parent allows, so cards and buttons sized for a 1080-unit
// wide phone still fit narrower phones and tall desktop windows (the canvas matches height).
#include "engine/scene/component.h"

namespace spectrel::ui {

class FitWidth : public engine::CloneableComponent<FitWidth> {
public:
    float MaxWidth = 880;
    float Fraction = 1;  // share of the parent's width the element may take
    float Margin = 40;   // kept free on each side of that share

    // Width for a parent this wide.
    float WidthFor(float parentWidth) const;
    void Fit();

protected:
    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }
};

// Shrinks an element laid out for a fixed width (a page of rows, a line of counts) uniformly, growing
// it only up to MaxScale, so all of it stays inside a narrower parent, and the canvas, with a margin on each side.
class FitScale : public engine::CloneableComponent<FitScale> {
public:
    float Width = 1000; // the width the element was laid out for
    float Margin = 30;
    float MaxScale = 1; // above 1, a wider parent grows the element up to this

    // Scale for a parent this wide.
    float ScaleFor(float parentWidth) const;
    void Fit();

protected:
    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }
};

} // namespace spectrel::ui
