/*
 * Fills a mesh's vertex colours and measures its box afresh on each call.
 */
#include "engine/render/mesh.h"

#include "engine/scene/node.h"

namespace engine {

void Mesh::SetAllColors(Color c)
{
    colors.assign(vertices.size(), c);
    Node::MarkChanged();
}

Bounds Mesh::bounds() const
{
    if (vertices.empty()) return {};
    Bounds b;
    // Starting from a vertex keeps the origin out of the box.
    b.SetMinMax(vertices[0], vertices[0]);
    for (const Vector3& v : vertices) b.Encapsulate(v);
    return b;
}

} // namespace engine
