#pragma once
// Interface layout: a rectangle placed relative to its parent's rectangle by anchors, pivot,
// anchored position and size delta. The node's local position is kept in step with it, and a node
// moved directly (a tween of its position) moves the anchored position with it.
#include <array>
#include <memory>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform : public CloneableComponent<RectTransform> {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    // Stretches between the given anchors with offsets (0, 0): fills that part of the parent.
    void SetStretch(Vector2 min = {0, 0}, Vector2 max = {1, 1});
    void SetSize(Vector2 size); // the rect's size (sizeDelta adjusted for the anchors)

    // The rectangle in the node's local space, relative to the pivot (x, y is its bottom-left).
    Rect rect() const;
    // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
    // For an overlay canvas world space is screen pixels, origin bottom-left.
    std::array<Vector3, 4> GetWorldCorners() const;
    void GetWorldCorners(Vector3 out[4]) const;
    // Axis-aligned world rectangle around the corners.
    Rect worldRect() const;
    // True when the screen point (pixels, y up) falls inside the rect (rotation and scale honoured).
    bool ContainsScreenPoint(Vector2 screen) const;
    // Screen point to the rect's local space (relative to the pivot).
    Vector2 ScreenToLocalPoint(Vector2 screen) const;

    // Writes the layout into the node's local position for this node and its ancestors.
    void ApplyLayout() const;
    // Same for a whole subtree (the canvas calls it once per frame before drawing).
    static void ApplyLayoutTree(class Node* root);

    // Parent rect in the parent's local space; a zero rect at the origin without a parent RectTransform.
    Rect ParentRect() const;

private:
    Vector2 AnchorReference(const Rect& parent) const;
    void SyncFromNode() const;
    mutable Vector2 anchoredPos{0, 0};
    mutable Vector3 lastWritten{0, 0, 0};
    mutable bool written = false;
};

} // namespace engine
