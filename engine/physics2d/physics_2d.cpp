#include "engine/physics2d/physics_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"

namespace engine {

namespace {
// Colliders in the order they were enabled. A leaving collider leaves a hole (null) so the others keep
// their slots; holes are squeezed out, in order, once they are half the list. Each collider knows its
// slot, so joining and leaving cost nothing however many colliders a board has.
// Never destroyed: colliders may unregister while statics are torn down at exit.
struct Registry {
    std::vector<PolygonCollider2D*> slots;
    int holes = 0;
};
Registry& Colliders()
{
    static auto* all = new Registry;
    return *all;
}

bool InMask(const PolygonCollider2D* c, int mask)
{
    int layer = c->node() ? c->node()->layer : 0;
    if (layer < 0 || layer >= 32) return false;
    return (unsigned(mask) >> unsigned(layer)) & 1u;
}

// Parameter along a->b (0..1) where it first crosses segment p->q, or a negative value.
float SegmentHit(Vector2 a, Vector2 b, Vector2 p, Vector2 q)
{
    Vector2 r = b - a, s = q - p;
    float den = r.x * s.y - r.y * s.x;
    if (std::fabs(den) < 1e-12f) return -1;
    Vector2 ap = p - a;
    float t = (ap.x * s.y - ap.y * s.x) / den;
    float u = (ap.x * r.y - ap.y * r.x) / den;
    if (t < 0 || t > 1 || u < 0 || u > 1) return -1;
    return t;
}
} // namespace

void Physics2D::Register(PolygonCollider2D* collider)
{
    if (collider->registrySlot >= 0) return;
    auto& r = Colliders();
    collider->registrySlot = int(r.slots.size());
    r.slots.push_back(collider);
}

void Physics2D::Unregister(PolygonCollider2D* collider)
{
    const int slot = collider->registrySlot;
    if (slot < 0) return;
    auto& r = Colliders();
    r.slots[size_t(slot)] = nullptr;
    collider->registrySlot = -1;
    ++r.holes;
    if (r.holes * 2 < int(r.slots.size())) return;
    size_t kept = 0;
    for (PolygonCollider2D* c : r.slots)
        if (c) {
            c->registrySlot = int(kept);
            r.slots[kept++] = c;
        }
    r.slots.resize(kept);
    r.holes = 0;
}

int Physics2D::ColliderCount()
{
    const auto& r = Colliders();
    return int(r.slots.size()) - r.holes;
}

PolygonCollider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask)
{
    for (auto* c : Colliders().slots)
        if (c && InMask(c, layerMask) && c->OverlapPoint(point)) return c;
    return nullptr;
}

std::vector<PolygonCollider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask)
{
    std::vector<PolygonCollider2D*> out;
    for (auto* c : Colliders().slots)
        if (c && InMask(c, layerMask) && c->OverlapPoint(point)) out.push_back(c);
    return out;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask)
{
    RaycastHit2D best;
    // A ray that starts inside a collider hits it where it starts.
    if (PolygonCollider2D* c = OverlapPoint(origin, layerMask)) {
        best.collider = c;
        best.point = origin;
        return best;
    }
    float len = direction.Magnitude();
    if (!(len > 0) || !(distance > 0)) return best;
    if (!std::isfinite(distance)) distance = 1e9f;
    Vector2 end = origin + direction * (distance / len);
    float bestT = std::numeric_limits<float>::infinity();
    for (auto* c : Colliders().slots) {
        if (!c || !InMask(c, layerMask) || !c->IsInSimulation()) continue;
        Matrix4x4 m = c->node()->localToWorldMatrix();
        for (int p = 0; p < c->pathCount(); ++p) {
            const auto& path = c->GetPath(p);
            size_t n = path.size();
            if (n < 2) continue;
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                Vector2 a = m.MultiplyPoint3x4(path[j]).xy(), b = m.MultiplyPoint3x4(path[i]).xy();
                float t = SegmentHit(origin, end, a, b);
                if (t >= 0 && t < bestT) {
                    bestT = t;
                    best.collider = c;
                }
            }
        }
    }
    if (best.collider) {
        best.point = origin + (end - origin) * bestT;
        best.distance = distance * bestT;
    }
    return best;
}

int Physics2D::GetMask(const std::string& layerName)
{
    int layer = Layers::Define(layerName);
    return layer >= 0 && layer < 32 ? int(1u << unsigned(layer)) : 0;
}

int Physics2D::GetMask(const std::vector<std::string>& layerNames)
{
    int mask = 0;
    for (auto& n : layerNames) mask |= GetMask(n);
    return mask;
}

} // namespace engine
