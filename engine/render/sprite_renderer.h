#pragma once
// Draws a sprite as a textured quad in the world, tinted by a colour (alpha fades it).
#include <memory>

#include "engine/render/renderer_component.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public RendererComponent {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    // World size of the quad before the node's scale; (0, 0) means the sprite's own size.
    Vector2 size{0, 0};
    bool flipX = false, flipY = false;

    Vector2 DrawSize() const;
    void Submit(RenderBatch& batch, const TargetTransform& view) override;
    std::unique_ptr<Component> Clone() const override;
};

} // namespace engine
