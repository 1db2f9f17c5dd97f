#pragma once
// Draws a shared mesh with its vertex colours, multiplied by a tint.
#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/renderer_component.h"

namespace engine {

class MeshRenderer : public RendererComponent {
public:
    std::shared_ptr<Mesh> sharedMesh;
    Color color = Color::white(); // tint multiplied into every vertex colour
    // The mesh's vertices, in order, are its closed outline: a rim one target pixel wide outside it
    // fades to clear, so the edge is smooth at any scale. The fill itself still reaches the outline,
    // so neighbours sharing an edge meet with nothing behind showing through.
    bool softEdge = false;

    // Turns drawing on or off (the component's enabled flag).
    void SetRendererEnabled(bool on) { SetEnabled(on); }

    void Submit(RenderBatch& batch, const TargetTransform& view) override;
    std::unique_ptr<Component> Clone() const override;
};

} // namespace engine
