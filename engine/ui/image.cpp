/*
 * Turns a node's rect and an optional sprite into geometry in the render batch. The drawing rect
 * is first shrunk to the sprite's aspect when asked, then the first matching case draws and
 * returns: soft rounded shape, whole quad, cut quad for a bar, soft pie, and last a fan built
 * vertex by vertex. The order matters, because the later cases count on a fill strictly between 0
 * and 1. Rects are in local units with y up, while uv and batch y run down.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_batch.h"
#include "engine/render/soft_shape.h"
#include "engine/scene/node.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
// Pixel rect divided by texture size: a 32x32 sprite at (64, 0) in a 128x64 texture gives (0.5, 0,
// 0.25, 0.5). Without a texture the full 0..1 range is returned.
Rect SpriteUv(const Sprite* s)
{
    if (!s || !s->texture) return {0, 0, 1, 1};
    float tw = float(s->texture->width()), th = float(s->texture->height());
    return {s->rect.x / tw, s->rect.y / th, s->rect.width / tw, s->rect.height / th};
}

// Point on the rect's border in direction `angle` (radians, 0 = +x) from its centre.
Vector2 BorderPoint(const Rect& r, float angle)
{
    Vector2 c = r.center();
    float dx = std::cos(angle), dy = std::sin(angle);
    float hx = r.width * 0.5f, hy = r.height * 0.5f;
    // Distance along the ray to the vertical sides, and below to the horizontal ones; the nearer
    // is the border. For a 100x40 rect at angle 0, tx is 50 and ty is 1e30, so t is 50. The huge
    // value stands in for a division by almost zero.
    float tx = std::fabs(dx) > 1e-6f ? hx / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-6f ? hy / std::fabs(dy) : 1e30f;
    float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}
} // namespace

void Image::SetNativeSize()
{
    if (sprite) rectTransform()->SetSize({sprite->rect.width, sprite->rect.height});
}

void Image::SubmitUI(RenderBatch& batch, float groupAlpha)
{
    RectTransform* rt = rectTransform();
    Color c = DrawColor(groupAlpha);
    if (!rt || c.a <= 0) return;
    Rect r = rt->rect();
    Rect uv = SpriteUv(sprite.get());
    Texture* tex = sprite && sprite->texture ? sprite->texture.get() : nullptr;
    if (preserveAspect && sprite && sprite->rect.height > 0 && r.height > 0) {
        float aspect = sprite->rect.width / sprite->rect.height;
        if (r.width / r.height > aspect) {
            // The spare width is shared out by the pivot: a square sprite in a 200x100 rect gets w
            // = 100, and pivot.x 0.5 moves it right by 50.
            float w = r.height * aspect;
            r = {r.x + (r.width - w) * rt->pivot.x, r.y, w, r.height};
        } else {
            float h = r.width / aspect;
            r = {r.x, r.y + (r.height - h) * rt->pivot.y, r.width, h};
        }
    }
    if (!tex && (cornerRadius > 0 || outlineWidth > 0) && (type == ImageType::Simple || fillAmount >= 1)) {
        SubmitSoftRoundedRect(batch, node()->localToWorldMatrix(), r, cornerRadius, outlineWidth, c);
        return;
    }
    if (type == ImageType::Simple || fillAmount >= 1) {
        SubmitQuad(batch, tex, c, r, uv);
        return;
    }
    float f = Mathf::Clamp01(fillAmount);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
        float w = r.width * f;
        Rect part = fillOrigin == 1 ? Rect(r.xMax() - w, r.y, w, r.height) : Rect(r.x, r.y, w, r.height);
        // The uv is cut by the same fraction from the same side as the rect, so the fill uncovers
        // the picture instead of squeezing it.
        float uw = uv.width * f;
        Rect puv = fillOrigin == 1 ? Rect(uv.xMax() - uw, uv.y, uw, uv.height) : Rect(uv.x, uv.y, uw, uv.height);
        SubmitQuad(batch, tex, c, part, puv);
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        float h = r.height * f;
        float vh = uv.height * f;
        // uv y runs downwards, so the bottom of the rect is the bottom of the uv rect.
        Rect part = fillOrigin == 1 ? Rect(r.x, r.yMax() - h, r.width, h) : Rect(r.x, r.y, r.width, h);
        Rect puv = fillOrigin == 1 ? Rect(uv.x, uv.y, uv.width, vh) : Rect(uv.x, uv.yMax() - vh, uv.width, vh);
        SubmitQuad(batch, tex, c, part, puv);
        return;
    }
    // Radial: a fan from the centre sweeping from the origin side.
    const float starts[4] = {-Pi / 2, 0, Pi / 2, Pi};
    // The double modulo keeps the index in 0..3 for negative origins too: -1 becomes 3.
    float start = starts[((fillOrigin % 4) + 4) % 4];
    float sweep = 2 * Pi * f * (fillClockwise ? -1.0f : 1.0f);
    if (!tex && cornerRadius >= std::min(r.width, r.height) / 2) {
        SubmitSoftPie(batch, node()->localToWorldMatrix(), r.center(), std::min(r.width, r.height) / 2, start, sweep, c);
        return;
    }
    // 64 segments for a full turn, so a quarter fill takes 16 and needs 17 border points.
    int steps = std::max(2, int(std::ceil(64 * f)));
    Matrix4x4 m = node()->localToWorldMatrix();
    auto emit = [&](Vector2 p) {
        Vector3 w = m.MultiplyPoint3x4({p.x, p.y, 0});
        float u = uv.x + (r.width != 0 ? (p.x - r.x) / r.width : 0) * uv.width;
        float v = uv.yMax() - (r.height != 0 ? (p.y - r.y) / r.height : 0) * uv.height;
        batch.AddVertex(w.x, float(batch.targetHeight) - w.y, c, u, v);
    };
    int base = batch.Begin(tex);
    emit(r.center());
    // Runs to steps inclusive: the last triangle's final index, base + 1 + steps, is this loop's
    // last point.
    for (int i = 0; i <= steps; ++i) emit(BorderPoint(r, start + sweep * float(i) / float(steps)));
    for (int i = 0; i < steps; ++i) batch.AddTriangle(base, base + 1 + i, base + 2 + i);
}

void RawImage::SubmitUI(RenderBatch& batch, float groupAlpha)
{
    RectTransform* rt = rectTransform();
    Color c = DrawColor(groupAlpha);
    if (!rt || c.a <= 0) return;
    SubmitQuad(batch, texture.get(), c, rt->rect(), uvRect);
}

} // namespace engine
