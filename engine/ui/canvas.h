#pragma once
// Root of an interface: draws its subtree in hierarchy order over the world, in screen pixels.
// The canvas's rect covers the screen divided by the scaler's factor, and its node is scaled by
// that factor, so children are laid out in reference units (1080 x 1920 portrait).
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/screen_layer.h"
#include "engine/scene/component.h"

namespace engine {

struct RenderBatch;

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public CloneableComponent<CanvasScaler> {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 1;  // 0 matches width, 1 matches height
    float constantScaleFactor = 1; // ConstantPixelSize

    // Scale for a screen of this size (height / 1920 with the defaults).
    float ScaleFactorFor(float screenWidth, float screenHeight) const;
};

class Canvas : public CloneableComponent<Canvas>, public ScreenLayer {
public:
    // Canvases draw by sorting order, then hierarchy order, over the world; a negative order draws
    // behind the world instead (a backdrop).
    int sortingOrder = 0;

    // Current scale factor (from the scaler on the same node, else 1).
    float scaleFactor() const;
    // Sizes and places the canvas rect for the current screen, then lays out the subtree.
    void UpdateLayout();
    // Adds the subtree's graphics to the batch in hierarchy order.
    void Submit(RenderBatch& batch);

    // Top-level canvases (no canvas above them), active and enabled, in draw order.
    static std::vector<Canvas*> ActiveCanvases();

    void SubmitScreen(RenderBatch& batch) override;
    int ScreenSortingOrder() const override { return sortingOrder; }

protected:
    void OnEnable() override;
    void OnDisable() override;

public:
    Canvas() = default;
    Canvas(const Canvas& o) : CloneableComponent<Canvas>(o), sortingOrder(o.sortingOrder) {}
    ~Canvas() override;
};

} // namespace engine
