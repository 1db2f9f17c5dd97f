/*
 * Turns anchors, pivot and size delta into a rectangle in the node's local space and into the
 * node's local position. Sizes come down from the parent's rect and don't depend on where a node
 * stands. Positions go both ways: a sync step first takes a move made on the node into
 * anchoredPos, then a write step stores the computed position and remembers it in lastWritten. The
 * world-space and hit-test queries run ApplyLayout before they use the node's transform, so these
 * const calls can move nodes.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {
// A canvas with no canvas above it covers the screen; its rect ignores anchors and offsets.
const Canvas* RootCanvasOn(const Node* n)
{
    const Canvas* c = n->GetComponent<Canvas>();
    if (!c) return nullptr;
    // A canvas nested at any depth below another gets null here and is laid out by its anchors
    // like an ordinary rect.
    for (const Node* p = n->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return nullptr;
    return c;
}
} // namespace

Rect RectTransform::ParentRect() const
{
    const Node* p = node() ? node()->parent() : nullptr;
    if (!p) return {};
    const RectTransform* prt = p->GetComponent<RectTransform>();
    // rect() calls back into ParentRect, so this climbs until a root canvas or a parent without a
    // RectTransform ends it.
    return prt ? prt->rect() : Rect();
}

// rect() with the parent's rect already known: ApplyLayout hands it down the chain instead of every
// level working out all its ancestors' rects again.
static Rect RectIn(const RectTransform& rt, const Rect& parent)
{
    if (rt.node())
        if (const Canvas* c = RootCanvasOn(rt.node())) {
            float s = c->scaleFactor();
            // The size is in canvas units: a 1920x1080 screen at scale 2 gives 960x540, with its
            // corner at (-480, -270).
            float w = Renderer::ScreenWidth() / s, h = Renderer::ScreenHeight() / s;
            return {-0.5f * w, -0.5f * h, w, h};
        }
    Vector2 aMin = parent.min() + Vector2::Scale(parent.size(), rt.anchorMin);
    Vector2 aMax = parent.min() + Vector2::Scale(parent.size(), rt.anchorMax);
    // sizeDelta is added to the anchor span: in a parent 200 wide, anchors 0 and 1 with a delta of
    // -20 give a width of 180, and pivot 0.5 puts the left edge at -90.
    Vector2 size = aMax - aMin + rt.sizeDelta;
    return {-rt.pivot.x * size.x, -rt.pivot.y * size.y, size.x, size.y};
}

// Where the anchored position counts from in the parent's rect.
static Vector2 Reference(const RectTransform& rt, const Rect& parent)
{
    Vector2 aMin = parent.min() + Vector2::Scale(parent.size(), rt.anchorMin);
    Vector2 aMax = parent.min() + Vector2::Scale(parent.size(), rt.anchorMax);
    return aMin + Vector2::Scale(aMax - aMin, rt.pivot);
}

Rect RectTransform::rect() const { return RectIn(*this, ParentRect()); }

Vector2 RectTransform::AnchorReference(const Rect& parent) const { return Reference(*this, parent); }

void RectTransform::SyncFromNode() const
{
    // Someone moved the node itself (a tween, SetLocalPosition): keep that as the new placement.
    if (!written || !node()) return;
    Vector3 p = node()->localPosition();
    if (p.x != lastWritten.x || p.y != lastWritten.y) {
        // The reference uses the present anchors and pivot, so the node stays where it was moved
        // and only the offset is recomputed.
        anchoredPos = p.xy() - AnchorReference(ParentRect());
        lastWritten = p;
    }
}

Vector2 RectTransform::anchoredPosition() const
{
    SyncFromNode();
    return anchoredPos;
}

void RectTransform::SetAnchoredPosition(Vector2 p)
{
    // Needed although anchoredPos is replaced next: it brings lastWritten up to date. Otherwise
    // the sync inside ApplyLayout would still see the outside move and overwrite p.
    SyncFromNode();
    anchoredPos = p;
    ApplyLayout();
}

void RectTransform::SetStretch(Vector2 min, Vector2 max)
{
    anchorMin = min;
    anchorMax = max;
    sizeDelta = {0, 0};
    SetAnchoredPosition({0, 0});
}

void RectTransform::SetSize(Vector2 size)
{
    Rect parent = ParentRect();
    Vector2 span = Vector2::Scale(parent.size(), anchorMax - anchorMin);
    // With a parent 200 wide and anchors 0 and 0.5 the span is 100, so asking for 120 stores 20.
    // The node's own position doesn't depend on sizeDelta.
    sizeDelta = size - span;
    Node::MarkChanged();
}

// SyncFromNode with the parent's rect known.
static void SyncOne(const RectTransform& rt, Vector2& anchored, Vector3& lastWritten, bool written, const Rect& parent)
{
    if (!written) return;
    Vector3 p = rt.node()->localPosition();
    if (p.x != lastWritten.x || p.y != lastWritten.y) {
        anchored = p.xy() - Reference(rt, parent);
        lastWritten = p;
    }
}

static void WriteOne(const RectTransform& rt, Vector2 anchored, Vector3& lastWritten, bool& written, const Rect& parent)
{
    Node* n = rt.node();
    if (const Canvas* c = RootCanvasOn(n)) {
        float s = c->scaleFactor();
        // Centre and scale together map the root rect onto the pixels: at scale 2 on a 1920 wide
        // screen, local x -480 lands on 960 - 960 = 0.
        Vector3 p{Renderer::ScreenWidth() * 0.5f, Renderer::ScreenHeight() * 0.5f, n->localPosition().z};
        n->SetLocalPosition(p);
        n->SetLocalScale({s, s, 1});
        n->SetLocalRotation(Quaternion::identity());
        lastWritten = p;
        written = true;
        return;
    }
    Vector2 ref = Reference(rt, parent);
    // z is kept from the node, as layout controls x and y only.
    Vector3 p{ref.x + anchored.x, ref.y + anchored.y, n->localPosition().z};
    n->SetLocalPosition(p);
    lastWritten = p;
    written = true;
}

void RectTransform::ApplyLayout() const
{
    if (!node()) return;
    // Ancestors first: a child's place depends on its parent's rect only, but its world corners
    // depend on every ancestor's position.
    std::vector<const RectTransform*> chain;
    for (const Node* n = node(); n; n = n->parent())
        if (const RectTransform* rt = n->GetComponent<RectTransform>()) chain.push_back(rt);
    // Each level's rect is worked out once, from the one above it: a parent without a
    // RectTransform gives its child the zero rect, as ParentRect does.
    Rect above;
    const Node* aboveNode = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const RectTransform* rt = *it;
        // The chain skips nodes without a RectTransform, so the entry above may be a grandparent;
        // its rect counts only when it is the direct parent.
        const Rect parent = aboveNode && rt->node()->parent() == aboveNode ? above : Rect();
        // Sync must come before the write, which would otherwise wipe out a move made on the node.
        SyncOne(*rt, rt->anchoredPos, rt->lastWritten, rt->written, parent);
        WriteOne(*rt, rt->anchoredPos, rt->lastWritten, rt->written, parent);
        above = RectIn(*rt, parent);
        aboveNode = rt->node();
    }
}

void RectTransform::ApplyLayoutTree(Node* root)
{
    if (!root) return;
    root->VisitDepthFirst(false, [](const Node& n) {
        if (const RectTransform* rt = n.GetComponent<RectTransform>()) {
            // Ancestors of root are not written here, but their sizes still count through
            // ParentRect.
            const Rect parent = rt->ParentRect();
            SyncOne(*rt, rt->anchoredPos, rt->lastWritten, rt->written, parent);
            WriteOne(*rt, rt->anchoredPos, rt->lastWritten, rt->written, parent);
        }
        return true;
    });
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const
{
    ApplyLayout();
    Rect r = rect();
    const Vector3 local[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
    // Without a node there is no matrix, so the corners stay in local space.
    if (!node()) {
        for (int i = 0; i < 4; ++i) out[i] = local[i];
        return;
    }
    Matrix4x4 m = node()->localToWorldMatrix();
    for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint3x4(local[i]);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const
{
    std::array<Vector3, 4> out;
    GetWorldCorners(out.data());
    return out;
}

Rect RectTransform::worldRect() const
{
    Vector3 c[4];
    GetWorldCorners(c);
    // Starting from a real corner keeps the origin out of the box. A 100x100 rect turned by 45
    // degrees gives a box about 141 wide.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

Vector2 RectTransform::ScreenToLocalPoint(Vector2 screen) const
{
    if (!node()) return screen;
    ApplyLayout();
    // The node's own depth puts the point on its plane when the rect isn't tilted out of the
    // screen.
    Vector3 world{screen.x, screen.y, node()->position().z};
    return node()->InverseTransformPoint(world).xy();
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const
{
    Vector2 p = ScreenToLocalPoint(screen);
    Rect r = rect();
    // All four edges count as inside, so neighbours that share an edge both contain a point on it.
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

} // namespace engine
