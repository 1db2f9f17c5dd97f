#pragma once
// Flat, rounded or sprite-textured interface rectangles, with the fill modes that progress bars use.
#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite; // none: a flat rectangle of `color`
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;           // 0..1 for Filled
    int fillOrigin = 0;             // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Without a sprite: corners rounded by this radius (rect units; Round makes a disc of a square
    // and a pill of a long rect), drawn as a mesh with a soft edge, smooth at any size; a round
    // Radial360 fill is a soft slice of the disc.
    float cornerRadius = 0;
    // Above 0, without a sprite: only a band this wide inside the edge (a ring, an outline).
    float outlineWidth = 0;
    static constexpr float Round = 1e9f;

    // Sets the rect's size to the sprite's pixel size.
    void SetNativeSize();
    void SubmitUI(RenderBatch& batch, float groupAlpha) override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }
};

// A texture shown as is (procedural pictures).
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
    void SubmitUI(RenderBatch& batch, float groupAlpha) override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<RawImage>(*this); }
};

// Clips the subtree's drawing and pointer hits to this node's rect (axis-aligned).
class RectMask2D : public CloneableComponent<RectMask2D> {};

} // namespace engine
