#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/draw_math.h"
#include "engine/render/render_batch.h"
#include "engine/scene/node.h"

namespace engine {

namespace {
// The rim round the outline batch.vertices[base .. base + n): each corner pushed one pixel out along
// its mitre (capped, so a sharp corner does not spike), its colour faded to clear.
void AddSoftRim(RenderBatch& batch, int base, int n)
{
    if (n < 3) return;
    // Which way is out: the outline's winding in target space.
    float area2 = 0;
    for (int i = 0; i < n; ++i) {
        const BatchVertex &a = batch.vertices[size_t(base + i)], &b = batch.vertices[size_t(base + (i + 1) % n)];
        area2 += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area2) < 1e-3f) return;
    const float out = area2 > 0 ? 1.0f : -1.0f;
    constexpr float Width = 1.0f, Overlap = 0.5f, MaxMitre = 2.5f;
    const int rim = int(batch.vertices.size());
    for (int i = 0; i < n; ++i) {
        const BatchVertex p = batch.vertices[size_t(base + (i + n - 1) % n)];
        const BatchVertex v = batch.vertices[size_t(base + i)];
        const BatchVertex q = batch.vertices[size_t(base + (i + 1) % n)];
        // Outward normals of the edges into and out of this corner.
        auto normal = [out](const BatchVertex& a, const BatchVertex& b, float& nx, float& ny) {
            const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            if (len < 1e-6f) return false;
            nx = out * dy / len, ny = -out * dx / len;
            return true;
        };
        float n1x = 0, n1y = 0, n2x = 0, n2y = 0;
        const bool has1 = normal(p, v, n1x, n1y), has2 = normal(v, q, n2x, n2y);
        if (!has1) n1x = n2x, n1y = n2y;
        if (!has2) n2x = n1x, n2y = n1y;
        float mx = n1x + n2x, my = n1y + n2y;
        const float ml = std::hypot(mx, my);
        if (ml < 1e-6f) mx = n1x, my = n1y; // a corner that turns right back
        else mx /= ml, my /= ml;
        // The mitre's length keeps both edges' rims a pixel wide: 1 / cos of half the turn.
        const float cosHalf = mx * n1x + my * n1y;
        const float reach = Width / std::max(cosHalf, 1 / MaxMitre);
        // The strip starts half a pixel inside, still solid: the software rasteriser may end a solid
        // fill a row short of where it starts a blended one, and the overlap closes that gap. The fill
        // keeps its own corners (moving them opens seams between neighbours there); the strip takes
        // the soft shapes' bias on its outer edge only, so it rounds rather than truncates: its inner
        // edge biased too left the fill's last row or column bare and drew a detached line beside it.
        BatchVertex faded = v, inside = v;
        faded.x += mx * reach + batch.softShapeBias, faded.y += my * reach + batch.softShapeBias, faded.a = 0;
        inside.x -= mx * reach * Overlap, inside.y -= my * reach * Overlap;
        batch.vertices.push_back(inside);
        batch.vertices.push_back(faded);
    }
    for (int i = 0; i < n; ++i) {
        const int in = rim + 2 * i, next = rim + 2 * ((i + 1) % n);
        batch.AddTriangle(in, in + 1, next + 1);
        batch.AddTriangle(in, next + 1, next);
    }
}
} // namespace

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
    if (softEdge) AddSoftRim(batch, base, n);
}

std::unique_ptr<Component> MeshRenderer::Clone() const
{
    // The clone shares the mesh, as an instantiated template does until it builds its own.
    return std::make_unique<MeshRenderer>(*this);
}

} // namespace engine
