#pragma once
// Point and ray queries against the enabled 2D colliders, filtered by layer mask.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class PolygonCollider2D;

struct RaycastHit2D {
    PolygonCollider2D* collider = nullptr; // none when nothing was hit
    Vector2 point;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    static constexpr int AllLayers = -1;

    // The first enabled collider (in the order they were enabled) containing the point, or none.
    static PolygonCollider2D* OverlapPoint(Vector2 point, int layerMask = AllLayers);
    static std::vector<PolygonCollider2D*> OverlapPointAll(Vector2 point, int layerMask = AllLayers);
    // The nearest collider along the ray within distance; a zero direction tests the origin only.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask = AllLayers);

    // Bit mask of the named layers; a name not yet known is defined so the mask stays valid.
    static int GetMask(const std::string& layerName);
    static int GetMask(const std::vector<std::string>& layerNames);

    // Colliders now taking part in queries.
    static int ColliderCount();

private:
    friend class PolygonCollider2D;
    static void Register(PolygonCollider2D* collider);
    static void Unregister(PolygonCollider2D* collider);
};

} // namespace engine
