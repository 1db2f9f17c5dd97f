#pragma once
// Base of everything drawn in the world (meshes, lines, sprites): registers itself while active and enabled.
#include <cstdint>

#include "engine/scene/component.h"

namespace engine {

struct RenderBatch;
struct TargetTransform;

class RendererComponent : public Component {
public:
    RendererComponent() = default;
    RendererComponent(const RendererComponent& other) : Component(other), sortingOrder(other.sortingOrder) {}
    ~RendererComponent() override;

    int sortingOrder = 0; // breaks ties between renderers at the same z (higher drawn later)

    // Adds this renderer's triangles, in screen pixels, to the batch.
    virtual void Submit(RenderBatch& batch, const TargetTransform& view) = 0;
    // World z used for the back-to-front order.
    virtual float SortDepth() const;

    // Registration sequence: the tie-break after z and sortingOrder.
    uint64_t registrationOrder = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    bool registered = false;
    size_t registrySlot = 0; // place in the renderer's list while registered
};

} // namespace engine
