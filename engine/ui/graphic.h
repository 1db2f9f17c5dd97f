#pragma once
// Base of every drawn interface element: a colour, a raycast switch and a crossfade tint that
// selectables drive (the drawn colour is color x tint x the CanvasGroup alpha).
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/node.h"

namespace engine {

struct RenderBatch;
class RectTransform;

class Graphic : public Component {
public:
    Graphic() = default;
    Graphic(const Graphic& o)
        : Component(o), color(o.color), raycastTarget(o.raycastTarget), tint(o.tint) {}

    Color color = Color::white();
    bool raycastTarget = true;

    // The RectTransform on this node (added on first use when missing).
    RectTransform* rectTransform();
    const RectTransform* rectTransform() const;

    // Tint applied on top of `color` (buttons' colour states). Fades over `duration` real seconds.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);
    Color tintColor() const { return tint; }
    void SetTintImmediate(Color c)
    {
        tint = fadeTarget = c;
        fadeLeft = 0;
        Node::MarkChanged();
    }

    // Adds the element's triangles; `groupAlpha` is the product of the CanvasGroups above.
    virtual void SubmitUI(RenderBatch& batch, float groupAlpha) = 0;
    // Pointer hit test (screen pixels, y up). Default: inside the rect.
    virtual bool Raycast(Vector2 screen) const;

    // Advances a running crossfade (the canvas calls it once per frame).
    void TickFade(float realDt);

protected:
    void Update() override;
    // Quad of the whole rect with this colour; u/v spans the given texture region.
    void SubmitQuad(RenderBatch& batch, class Texture* texture, Color c, Rect localRect, Rect uv);
    Color DrawColor(float groupAlpha) const;

private:
    Color tint = Color::white();
    Color fadeFrom = Color::white();
    Color fadeTarget = Color::white();
    float fadeLeft = 0, fadeTotal = 0;
};

} // namespace engine
