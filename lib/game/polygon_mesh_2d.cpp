/*
 * Turns one path of a polygon collider into a flat mesh and hands it to the node's renderer.
 * UpdateMesh lifts the path to zPosition, takes the triangles from a small per-thread store or
 * cuts them anew, and has CalculateCenter set the centroid from the same vertices.
 */
#include "lib/game/polygon_mesh_2d.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/node.h"
#include "lib/game/ear_clipping.h"

namespace spectrel::game {

void PolygonMesh2D::UpdateMesh(const engine::PolygonCollider2D* polygon)
{
    if (!polygon) return;
    const std::vector<engine::Vector2>& path = polygon->GetPath(pathIndex);
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->vertices.reserve(path.size());
    // Vertices keep the path's order, because the triangle indices refer to positions in the path.
    for (const engine::Vector2& p : path) mesh->vertices.emplace_back(p.x, p.y, zPosition);
    // A board repeats a few outlines hundreds of times: the last few cuts are kept.
    thread_local std::vector<std::pair<std::vector<engine::Vector2>, std::vector<int>>> recent;
    auto known = std::find_if(recent.begin(), recent.end(), [&](const auto& r) { return r.first == path; });
    if (known == recent.end()) {
        // The oldest entry goes first. The iterator is fetched again below because adding an entry
        // can invalidate it.
        if (recent.size() >= 16) recent.erase(recent.begin());
        recent.emplace_back(path, EarClipping::Triangulate(path));
        known = recent.end() - 1;
    }
    mesh->triangles = known->second;
    CalculateCenter(mesh->vertices);
    mesh->SetAllColors(engine::Color::white());
    if (engine::MeshRenderer* renderer = node()->GetComponent<engine::MeshRenderer>()) renderer->sharedMesh = mesh;
}

void PolygonMesh2D::CalculateCenter(const std::vector<engine::Vector3>& vertices)
{
    const size_t n = vertices.size();
    double area2 = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < n; ++i) {
        const engine::Vector3& a = vertices[i];
        const engine::Vector3& b = vertices[(i + 1) % n];
        // Shoelace sum, twice the signed area in all. The square (0,0), (1,0), (1,1), (0,1) gives
        // area2 = 2 and cx = 3, so x = 3 / 6 = 0.5. A clockwise path flips both signs, which
        // cancel.
        const double cross = double(a.x) * b.y - double(b.x) * a.y;
        area2 += cross;
        cx += (double(a.x) + b.x) * cross;
        cy += (double(a.y) + b.y) * cross;
    }
    if (area2 != 0) {
        CenterOfMass = {float(cx / (3 * area2)), float(cy / (3 * area2)), 0};
        return;
    }
    // No area (fewer than three points or all on a line): the plain mean keeps the tile usable.
    double mx = 0, my = 0;
    for (const auto& v : vertices) { mx += v.x; my += v.y; }
    CenterOfMass = n ? engine::Vector3(float(mx / n), float(my / n), 0) : engine::Vector3::zero();
}

} // namespace spectrel::game
