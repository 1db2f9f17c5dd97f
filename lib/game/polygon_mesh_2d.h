#pragma once
// Builds a tile's filled mesh from a polygon collider path (ear clipping), and its centroid.
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class PolygonCollider2D;
}

namespace spectrel::game {

class PolygonMesh2D : public engine::CloneableComponent<PolygonMesh2D> {
public:
    engine::Vector3 CenterOfMass; // centroid of the last built polygon, local space, z = 0
    int pathIndex = 0;            // which path of the collider to build from
    float zPosition = 0;          // z of every mesh vertex

    // Replaces the mesh of this object's mesh renderer by a new one filling the collider's path,
    // all vertex colours opaque white.
    void UpdateMesh(const engine::PolygonCollider2D* polygon);
    // Area centroid of the closed polygon; a polygon without area gives the mean of its vertices.
    void CalculateCenter(const std::vector<engine::Vector3>& vertices);
};

} // namespace spectrel::game
