/*
 * Tests world points against closed polygon outlines and measures their world box. The points stay
 * in the node's local space: the path setters refresh a cached local box, and a world query goes
 * back through the inverse of the node's matrix, is rejected against that box, then counts edge
 * crossings. The matrix is read anew for each query, so a moved node needs no update here. The
 * enable, disable and destroy hooks and the destructor keep the Physics2D registry in step with
 * the collider's life.
 */
#include "engine/physics2d/polygon_collider_2d.h"

#include <cmath>

#include "engine/physics2d/physics_2d.h"
#include "engine/scene/node.h"

namespace engine {

namespace {
const std::vector<Vector2>& EmptyPath()
{
    // Lives until the program ends, so GetPath can return a reference even for a bad index.
    static const std::vector<Vector2> empty;
    return empty;
}

// The node's world matrix reduced to the x-y plane: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    bool Invert(Vector2 p, Vector2& out) const
    {
        float det = a * d - b * c;
        // Written as a negated comparison so that a NaN determinant is refused too, before the
        // division.
        if (!(std::fabs(det) > 1e-12f)) return false; // squashed flat: nothing is inside
        float x = p.x - tx, y = p.y - ty;
        // With a = 2, d = 4, b = c = 0, tx = 10 and ty = 0, the world point (14, 8) gives x = 4, y
        // = 8, det = 8 and comes back as (16 / 8, 16 / 8) = (2, 2).
        out = {(d * x - b * y) / det, (-c * x + a * y) / det};
        return true;
    }
};

Affine2D WorldAffine(const Node* node)
{
    Matrix4x4 m = node->localToWorldMatrix();
    return {m.at(0, 0), m.at(0, 1), m.at(1, 0), m.at(1, 1), m.at(0, 3), m.at(1, 3)};
}
} // namespace

PolygonCollider2D::PolygonCollider2D() = default;

// A copy starts outside the registry; it joins when its own OnEnable runs.
PolygonCollider2D::PolygonCollider2D(const PolygonCollider2D& other)
    : Component(other), paths(other.paths), localMin(other.localMin), localMax(other.localMax),
      hasPoints(other.hasPoints)
{
}

// May follow OnDisable and OnDestroy, or come without any OnEnable, so Unregister has to accept a
// collider that is already outside.
PolygonCollider2D::~PolygonCollider2D() { Physics2D::Unregister(this); }

std::unique_ptr<Component> PolygonCollider2D::Clone() const { return std::make_unique<PolygonCollider2D>(*this); }

void PolygonCollider2D::OnEnable() { Physics2D::Register(this); }
void PolygonCollider2D::OnDisable() { Physics2D::Unregister(this); }
void PolygonCollider2D::OnDestroy() { Physics2D::Unregister(this); }

void PolygonCollider2D::SetPathCount(int count)
{
    if (count < 0) count = 0;
    paths.resize(size_t(count));
    RecomputeLocalBox();
}

const std::vector<Vector2>& PolygonCollider2D::GetPath(int index) const
{
    if (index < 0 || index >= pathCount()) return EmptyPath();
    return paths[size_t(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> pts)
{
    if (index < 0) return;
    if (index >= pathCount()) paths.resize(size_t(index) + 1);
    paths[size_t(index)] = std::move(pts);
    RecomputeLocalBox();
}

int PolygonCollider2D::GetTotalPointCount() const
{
    int n = 0;
    for (auto& p : paths) n += int(p.size());
    return n;
}

void PolygonCollider2D::RecomputeLocalBox()
{
    // Starts over because a replaced or dropped path may have held the extreme points. Must run
    // after each change to the paths, or ContainsLocal rejects against an old box.
    hasPoints = false;
    for (auto& path : paths)
        for (Vector2 p : path) {
            if (!hasPoints) {
                localMin = localMax = p;
                hasPoints = true;
            }
            localMin = {std::fmin(localMin.x, p.x), std::fmin(localMin.y, p.y)};
            localMax = {std::fmax(localMax.x, p.x), std::fmax(localMax.y, p.y)};
        }
}

bool PolygonCollider2D::IsInSimulation() const { return IsActiveAndEnabled(); }

Bounds PolygonCollider2D::bounds() const { return IsEnabled() ? PathBounds() : Bounds(); }

Bounds PolygonCollider2D::PathBounds() const
{
    Bounds b;
    if (IsDestroyed() || !node() || !hasPoints) return b;
    Affine2D m = WorldAffine(node());
    bool first = true;
    Vector2 mn, mx;
    for (auto& path : paths)
        for (Vector2 p : path) {
            // Transforms each point, not the corners of the local box, which would give too large
            // a box under rotation.
            Vector2 w = m.Apply(p);
            if (first) {
                mn = mx = w;
                first = false;
            }
            mn = {std::fmin(mn.x, w.x), std::fmin(mn.y, w.y)};
            mx = {std::fmax(mx.x, w.x), std::fmax(mx.y, w.y)};
        }
    float z = node()->position().z;
    b.SetMinMax({mn.x, mn.y, z}, {mx.x, mx.y, z});
    return b;
}

bool PolygonCollider2D::ContainsLocal(Vector2 q) const
{
    if (!hasPoints || q.x < localMin.x || q.x > localMax.x || q.y < localMin.y || q.y > localMax.y) return false;
    // Even-odd crossings over every path: concave outlines work, and a path inside another is a hole.
    bool inside = false;
    for (auto& path : paths) {
        size_t n = path.size();
        if (n < 3) continue;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            Vector2 a = path[i], b = path[j];
            // Counting an end at exactly q's height as "not above" keeps a shared vertex from
            // being counted twice where the outline passes through it. It also skips horizontal
            // edges, so b.y - a.y is never zero below.
            if ((a.y > q.y) != (b.y > q.y)) {
                float x = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
                // Only crossings to the right count. For the square (0,0) to (4,4) and q = (1,2),
                // the edge at x = 4 flips the flag and the one at x = 0 does not: inside.
                if (q.x < x) inside = !inside;
            }
        }
    }
    return inside;
}

bool PolygonCollider2D::OverlapPoint(Vector2 worldPoint) const
{
    if (!IsInSimulation() || !hasPoints) return false;
    Vector2 local;
    if (!WorldAffine(node()).Invert(worldPoint, local)) return false;
    return ContainsLocal(local);
}

} // namespace engine
