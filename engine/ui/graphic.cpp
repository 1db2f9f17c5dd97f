/*
 * Base behaviour of drawable interface elements: tint fades, hit tests and textured quads. A fade
 * sets its start, target and time left, and Update advances it each frame. DrawColor multiplies
 * the current tint into the element's colour, so a fade never alters the colour itself.
 */
#include "engine/ui/graphic.h"

#include "engine/core/time.h"
#include "engine/render/render_batch.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* Graphic::rectTransform()
{
    if (!node()) return nullptr;
    RectTransform* rt = node()->GetComponent<RectTransform>();
    return rt ? rt : node()->AddComponent<RectTransform>();
}

const RectTransform* Graphic::rectTransform() const { return node() ? node()->GetComponent<RectTransform>() : nullptr; }

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale)
{
    (void)ignoreTimeScale; // fades always run on real time, so a paused game still shows button states
    if (duration <= 0) {
        SetTintImmediate(target);
        return;
    }
    // Starts from the tint as it is now, so replacing a running fade causes no jump.
    fadeFrom = tint;
    fadeTarget = target;
    fadeTotal = fadeLeft = duration;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // Builds on the running fade's target, so a colour change under way still arrives while alpha
    // heads for the new value.
    Color target = (fadeLeft > 0 ? fadeTarget : tint).WithAlpha(alpha);
    CrossFadeColor(target, duration, ignoreTimeScale);
}

void Graphic::TickFade(float realDt)
{
    if (fadeLeft <= 0) return;
    Node::MarkChanged();
    fadeLeft -= realDt;
    // Lands exactly on the target, however far the frame overshoots.
    if (fadeLeft <= 0) {
        tint = fadeTarget;
        fadeLeft = 0;
        return;
    }
    // With 0.05 left of 0.2 seconds the blend is 0.75.
    tint = Color::Lerp(fadeFrom, fadeTarget, 1.0f - fadeLeft / fadeTotal);
}

void Graphic::Update() { TickFade(Time::unscaledDeltaTime); }

Color Graphic::DrawColor(float groupAlpha) const
{
    Color c = color * tint;
    c.a *= groupAlpha;
    return c;
}

// Without a RectTransform nothing is hit; the const lookup does not add one.
bool Graphic::Raycast(Vector2 screen) const
{
    const RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(screen);
}

void Graphic::SubmitQuad(RenderBatch& batch, Texture* texture, Color c, Rect r, Rect uv)
{
    if (c.a <= 0 || r.width == 0 || r.height == 0) return;
    Matrix4x4 m = node()->localToWorldMatrix();
    const Vector3 corners[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
    // uv y runs down the texture: the bottom edge of the quad takes the lower rows.
    const float us[4] = {uv.xMin(), uv.xMin(), uv.xMax(), uv.xMax()};
    const float vs[4] = {uv.yMax(), uv.yMin(), uv.yMin(), uv.yMax()};
    int base = batch.Begin(texture);
    for (int i = 0; i < 4; ++i) {
        Vector3 w = m.MultiplyPoint3x4(corners[i]);
        // World y runs up and batch y down: on a target 1920 high, 300 becomes 1620.
        batch.AddVertex(w.x, float(batch.targetHeight) - w.y, c, us[i], vs[i]);
    }
    // Both triangles share the diagonal from corner 0 to corner 2; base offsets them past vertices
    // already in the batch.
    batch.AddTriangle(base, base + 1, base + 2);
    batch.AddTriangle(base, base + 2, base + 3);
}

} // namespace engine
