#pragma once
// A 2D collider made of closed polygon paths in its node's local space, queried by point.
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class PolygonCollider2D : public Component {
public:
    PolygonCollider2D();
    PolygonCollider2D(const PolygonCollider2D& other);
    ~PolygonCollider2D() override;

    int pathCount() const { return int(paths.size()); }
    // Grows with empty paths or drops the last ones.
    void SetPathCount(int count);
    // Empty for an index out of range.
    const std::vector<Vector2>& GetPath(int index) const;
    // Grows the path list when index is past the end; a negative index is ignored.
    void SetPath(int index, std::vector<Vector2> points);
    // Path 0.
    const std::vector<Vector2>& points() const { return GetPath(0); }
    void SetPoints(std::vector<Vector2> pts) { SetPath(0, std::move(pts)); }
    // Total number of points over all paths.
    int GetTotalPointCount() const;

    // World bounding box of every path; empty (zero centre and size) while the collider is disabled,
    // as the engine reports it. A collider that is enabled but on an inactive node still measures.
    Bounds bounds() const;
    // The same box whatever the switch: for measuring outlines whose hit tests are off.
    Bounds PathBounds() const;
    // Whether the world point lies inside (even-odd over all paths); false while disabled or inactive.
    bool OverlapPoint(Vector2 worldPoint) const;
    // Inside test in local space, ignoring the enabled state.
    bool ContainsLocal(Vector2 localPoint) const;
    // Enabled, awake and on an active node: the collider takes part in queries.
    bool IsInSimulation() const;

    std::unique_ptr<Component> Clone() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void RecomputeLocalBox();

    std::vector<std::vector<Vector2>> paths;
    Vector2 localMin, localMax; // box of all local points, for a quick reject
    bool hasPoints = false;
    friend class Physics2D;
    int registrySlot = -1; // place in the query list, or -1 while outside it
};

} // namespace engine
