#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/render/draw_math.h"
#include "engine/render/render_batch.h"
#include "engine/scene/node.h"

namespace engine {

void MeshRenderer::Submit(RenderBatch& batch, const TargetTransform& view)
{
    if (!sharedMesh || sharedMesh->vertices.empty() || sharedMesh->triangles.size() < 3) return;
    const Mesh& mesh = *sharedMesh;
    TargetTransform t = view.Then(node()->localToWorldMatrix());
    int base = batch.Begin(nullptr);
    int n = int(mesh.vertices.size());
    bool anyBehind = false;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < n; ++i) {
        float x, y;
        if (!t.Apply(mesh.vertices[i], x, y)) anyBehind = true;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        Color c = i < int(mesh.colors.size()) ? mesh.colors[i] * color : color;
        batch.AddVertex(x, y, c);
    }
    // Nothing sensible to draw across the camera plane; nothing to see wholly off screen.
    if (anyBehind || batch.Misses(minX, minY, maxX, maxY)) {
        batch.vertices.resize(base);
        return;
    }
    const auto& tris = mesh.triangles;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        int a = tris[i], b = tris[i + 1], c = tris[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        batch.AddTriangle(base + a, base + b, base + c);
    }
}

std::unique_ptr<Component> MeshRenderer::Clone() const
{
    // The clone shares the mesh, as an instantiated template does until it builds its own.
    return std::make_unique<MeshRenderer>(*this);
}

} // namespace engine
