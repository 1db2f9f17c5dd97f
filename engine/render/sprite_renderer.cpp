/*
 * Turns a sprite into two textured triangles: a quad is laid out around the pivot in local units,
 * carried through the node's matrix and the view to screen pixels, and added to the batch.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/render/draw_math.h"
#include "engine/render/render_batch.h"
#include "engine/scene/node.h"

namespace engine {

Vector2 SpriteRenderer::DrawSize() const
{
    // One non-zero side is enough to override, so (2, 0) gives a flat quad, not the sprite's
    // height.
    if (size.x != 0 || size.y != 0) return size;
    return sprite ? sprite->worldSize() : Vector2{0, 0};
}

void SpriteRenderer::Submit(RenderBatch& batch, const TargetTransform& view)
{
    if (!sprite || !sprite->texture || color.a <= 0) return;
    Texture* tex = sprite->texture.get();
    Vector2 s = DrawSize();
    // The pivot lands on the node's origin: pivot 0.5 with width 2 spans -1 to 1.
    float x0 = -sprite->pivot.x * s.x, x1 = x0 + s.x;
    float y0 = -sprite->pivot.y * s.y, y1 = y0 + s.y;
    float tw = float(tex->width()), th = float(tex->height());
    float u0 = sprite->rect.x / tw, u1 = (sprite->rect.x + sprite->rect.width) / tw;
    float vTop = sprite->rect.y / th, vBottom = (sprite->rect.y + sprite->rect.height) / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    TargetTransform t = view.Then(node()->localToWorldMatrix());
    const Vector3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    const float us[4] = {u0, u0, u1, u1};
    const float vs[4] = {vBottom, vTop, vTop, vBottom};
    int base = batch.Begin(tex);
    for (int i = 0; i < 4; ++i) {
        float x, y;
        if (!t.Apply(corners[i], x, y)) {
            // A corner that cannot be transformed drops the whole quad; the vertices already added
            // go too.
            batch.vertices.resize(base);
            return;
        }
        batch.AddVertex(x, y, color, us[i], vs[i]);
    }
    batch.AddTriangle(base, base + 1, base + 2);
    batch.AddTriangle(base, base + 2, base + 3);
}

std::unique_ptr<Component> SpriteRenderer::Clone() const { return std::make_unique<SpriteRenderer>(*this); }

} // namespace engine
