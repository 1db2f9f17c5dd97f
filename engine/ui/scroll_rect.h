#pragma once
// A scroll view: dragging moves `content` inside `viewport`; the normalised position is 0..1 on
// each axis (x 0 = left edge shown, y 0 = bottom edge shown). Instantiate does not copy it (its
// content lives in the original tree): the code that builds a scroll view adds it.
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/ui/event_system.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr; // defaults to this node's rect
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept per second
    bool clampToEdges = true;

    Event<Vector2> onValueChanged;
    // Drag start and end with the pointer (screen pixels), for snapping pagers.
    Event<PointerEventData&> onBeginDrag;
    Event<PointerEventData&> onEndDrag;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    Vector2 velocity() const { return vel; }
    void StopMovement() { vel = {0, 0}; }
    bool isDragging() const { return dragging; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

protected:
    void LateUpdate() override;

private:
    RectTransform* View() const;
    Vector2 ScrollRange() const; // content size minus viewport size, per axis (>= 0)
    void MoveContent(Vector2 localDelta);
    Vector2 vel{0, 0};
    bool dragging = false;
    Vector2 lastContentPos{0, 0};
};

} // namespace engine
