#pragma once
// Triangle mesh with per-vertex colours, shared between the renderers that draw it.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Mesh {
public:
    std::vector<Vector3> vertices;
    std::vector<Color> colors;     // one per vertex; missing entries draw white
    std::vector<int> triangles;    // three indices per triangle

    void Clear() { vertices.clear(); colors.clear(); triangles.clear(); }
    // Sets every vertex colour to `c` (sizes the list to the vertex count).
    void SetAllColors(Color c);
    int vertexCount() const { return int(vertices.size()); }
    // Box around the vertices in the mesh's own space.
    Bounds bounds() const;
};

} // namespace engine
