/*
 * Scrolls a content rect behind a view by dragging, by normalised position and by inertia. All
 * three paths end in MoveContent, which takes a distance in the view's space and changes the
 * content's anchored position. Positions are measured back from the content's world corners, with
 * 0 at the left or bottom end and 1 at the right or top. A drag leaves its velocity behind, and
 * LateUpdate uses it up once the drag has ended.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
// Content's rect in the view's local space.
Rect ContentInView(const RectTransform& view, const RectTransform& content)
{
    Vector3 c[4];
    // This writes the content's layout first, so a measurement right after a move sees the new
    // place. Opposite corners are enough for the rect, and the min and max below cope with
    // mirrored scales.
    content.GetWorldCorners(c);
    Vector2 a = view.node()->InverseTransformPoint(c[0]).xy();
    Vector2 b = view.node()->InverseTransformPoint(c[2]).xy();
    return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}
} // namespace

RectTransform* ScrollRect::View() const
{
    if (viewport) return viewport;
    return node() ? node()->GetComponent<RectTransform>() : nullptr;
}

Vector2 ScrollRect::ScrollRange() const
{
    RectTransform* view = View();
    if (!view || !content) return {0, 0};
    Rect v = view->rect(), c = ContentInView(*view, *content);
    // How far the content exceeds the view; 0 on an axis where it fits, which the callers take as
    // not scrollable.
    return {std::max(0.0f, c.width - v.width), std::max(0.0f, c.height - v.height)};
}

Vector2 ScrollRect::normalizedPosition() const
{
    RectTransform* view = View();
    if (!view || !content) return {0, 0};
    Rect v = view->rect(), c = ContentInView(*view, *content);
    Vector2 range = ScrollRange();
    float x = range.x > 0 ? (v.xMin() - c.xMin()) / range.x : 0;
    // With the view from -100 to 100 and content from -400 to 100, the range is 300 and y is (-100
    // + 400) / 300 = 1, the top end.
    float y = range.y > 0 ? (v.yMin() - c.yMin()) / range.y : 0;
    return {x, y};
}

void ScrollRect::MoveContent(Vector2 viewDelta)
{
    RectTransform* view = View();
    if (!view || !content || !content->node()->parent()) return;
    // The delta is in the view's space; move the content in its parent's space by the same world amount.
    Node* parent = content->node()->parent();
    // Subtracting two transformed points cancels the translation and leaves only the scaled and
    // rotated distance.
    Vector3 w0 = view->node()->TransformPoint({0, 0, 0});
    Vector3 w1 = view->node()->TransformPoint({viewDelta.x, viewDelta.y, 0});
    Vector2 d = (parent->InverseTransformPoint(w1) - parent->InverseTransformPoint(w0)).xy();
    content->SetAnchoredPosition(content->anchoredPosition() + d);
}

void ScrollRect::SetNormalizedPosition(Vector2 p)
{
    RectTransform* view = View();
    if (!view || !content) return;
    Vector2 before = normalizedPosition();
    Rect v = view->rect(), c = ContentInView(*view, *content);
    Vector2 range = ScrollRange();
    Vector2 delta{0, 0};
    if (range.x > 0) delta.x = (v.xMin() - p.x * range.x) - c.xMin();
    // Finds where the content's lower edge belongs and moves by the difference. In the example
    // above, y 0.5 wants the edge at -250, so it moves up by 150. `p` is not clamped here.
    if (range.y > 0) delta.y = (v.yMin() - p.y * range.y) - c.yMin();
    MoveContent(delta);
    Vector2 after = normalizedPosition();
    if (!(after == before)) onValueChanged.Invoke(after);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

void ScrollRect::OnBeginDrag(PointerEventData& e)
{
    dragging = true;
    vel = {0, 0};
    onBeginDrag.Invoke(e);
}

void ScrollRect::OnDrag(PointerEventData& e)
{
    RectTransform* view = View();
    if (!view || !content) return;
    // Screen pixels to the view's units.
    Vector3 scale = view->node()->lossyScale();
    // A 20 pixel drag at world scale 2 moves the content by 10 units. A zero scale gives no
    // movement instead of a division by zero.
    Vector2 d{scale.x != 0 ? e.delta.x / scale.x : 0, scale.y != 0 ? e.delta.y / scale.y : 0};
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    Vector2 before = normalizedPosition();
    Vector2 range = ScrollRange();
    if (range.x <= 0) d.x = 0;
    if (range.y <= 0) d.y = 0;
    MoveContent(d);
    if (clampToEdges) {
        Vector2 p = normalizedPosition();
        Vector2 c{Mathf::Clamp01(p.x), Mathf::Clamp01(p.y)};
        // This call raises onValueChanged itself when it moves the content, before the comparison
        // at the end of the method.
        if (!(c == p)) SetNormalizedPosition(c);
    }
    // A zero frame time falls back to 1/60 s to keep the division valid; 10 units in such a frame
    // give a velocity of 600 per second.
    float dt = Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0f / 60;
    vel = d / dt;
    Vector2 after = normalizedPosition();
    if (!(after == before)) onValueChanged.Invoke(after);
}

void ScrollRect::OnEndDrag(PointerEventData& e)
{
    dragging = false;
    onEndDrag.Invoke(e);
}

void ScrollRect::LateUpdate()
{
    // Speeds under 1 unit per second count as stopped. During a drag the velocity is kept, because
    // the release needs it.
    if (dragging || !inertia || vel.SqrMagnitude() < 1.0f) {
        if (!dragging) vel = {0, 0};
        return;
    }
    float dt = Time::unscaledDeltaTime;
    Vector2 before = normalizedPosition();
    MoveContent(vel * dt);
    // Raising the rate to the elapsed time makes the slowdown independent of frame rate: with a
    // rate of 0.1, a speed of 600 is 60 after one second.
    vel *= std::pow(decelerationRate, dt);
    Vector2 p = normalizedPosition();
    Vector2 c{Mathf::Clamp01(p.x), Mathf::Clamp01(p.y)};
    if (!(c == p)) {
        // Reaching an end on one axis stops the coasting on both.
        SetNormalizedPosition(c);
        vel = {0, 0};
    }
    Vector2 after = normalizedPosition();
    if (!(after == before)) onValueChanged.Invoke(after);
}

} // namespace engine
