/*
 * Derives rectangles from anchors, pivot and size delta, and keeps node positions in step with
 * them. Rects are computed afresh on each call by climbing through the parents, while placement
 * lives in the node's local position. Data flows both ways: a node moved from outside is first
 * read back into the anchored position, then the layout is written over it. The last written
 * position is what tells the two cases apart, so reading back has to come before writing.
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
    return prt ? prt->rect() : Rect();
}

Rect RectTransform::rect() const
{
    // The root rect is centred on the origin whatever its pivot: a 1920 x 1080 screen at scale 2
    // gives 960 x 540 starting at (-480, -270).
    if (node())
        if (const Canvas* c = RootCanvasOn(node())) {
            float s = c->scaleFactor();
            float w = Renderer::ScreenWidth() / s, h = Renderer::ScreenHeight() / s;
            return {-0.5f * w, -0.5f * h, w, h};
        }
    Rect parent = ParentRect();
    Vector2 aMin = parent.min() + Vector2::Scale(parent.size(), anchorMin);
    Vector2 aMax = parent.min() + Vector2::Scale(parent.size(), anchorMax);
    // sizeDelta is added to the span between the anchors. In a parent 400 wide, anchors 0.25 and
    // 0.75 span 200; a delta of -20 makes 180, and pivot 0.5 puts x at -90.
    Vector2 size = aMax - aMin + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// The point in the parent's space where the pivot sits at anchored position zero. It does not
// depend on sizeDelta, so resizing leaves the node's position valid.
Vector2 RectTransform::AnchorReference(const Rect& parent) const
{
    Vector2 aMin = parent.min() + Vector2::Scale(parent.size(), anchorMin);
    Vector2 aMax = parent.min() + Vector2::Scale(parent.size(), anchorMax);
    return aMin + Vector2::Scale(aMax - aMin, pivot);
}

// Does nothing before the first layout write, as the node's position does not come from the layout
// yet. After that, a changed x or y becomes the new offset: with the reference at 0 and 10 last
// written, a tween to 25 makes the anchored position 25. A change in z alone is ignored.
void RectTransform::SyncFromNode() const
{
    // Someone moved the node itself (a tween, SetLocalPosition): keep that as the new placement.
    if (!written || !node()) return;
    Vector3 p = node()->localPosition();
    if (p.x != lastWritten.x || p.y != lastWritten.y) {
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
    // Needed although its result is replaced at once: it brings lastWritten up to date. Otherwise
    // the sync inside ApplyLayout would see an earlier move of the node and overwrite `p` with it.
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
    // Inverse of the size formula in rect(): under a 400 wide parent with anchors 0 and 1, asking
    // for 300 stores a delta of -100.
    Vector2 span = Vector2::Scale(parent.size(), anchorMax - anchorMin);
    sizeDelta = size - span;
    Node::MarkChanged();
}

static void WriteOne(const RectTransform& rt, Vector2 anchored, Vector3& lastWritten, bool& written)
{
    Node* n = rt.node();
    if (const Canvas* c = RootCanvasOn(n)) {
        float s = c->scaleFactor();
        // The canvas rect is centred on its origin, so the node goes to the middle of the screen.
        // Position, scale and rotation are all overwritten here; only z is kept.
        Vector3 p{Renderer::ScreenWidth() * 0.5f, Renderer::ScreenHeight() * 0.5f, n->localPosition().z};
        n->SetLocalPosition(p);
        n->SetLocalScale({s, s, 1});
        n->SetLocalRotation(Quaternion::identity());
        lastWritten = p;
        written = true;
        return;
    }
    Rect parent = rt.ParentRect();
    Vector2 aMin = parent.min() + Vector2::Scale(parent.size(), rt.anchorMin);
    Vector2 aMax = parent.min() + Vector2::Scale(parent.size(), rt.anchorMax);
    Vector2 ref = aMin + Vector2::Scale(aMax - aMin, rt.pivot);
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
    // The chain was collected from child to root, so it is walked backwards. Each ancestor reads
    // back outside moves before its own position is written.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const RectTransform* rt = *it;
        rt->SyncFromNode();
        WriteOne(*rt, rt->anchoredPos, rt->lastWritten, rt->written);
    }
}

void RectTransform::ApplyLayoutTree(Node* root)
{
    if (!root) return;
    root->VisitDepthFirst(false, [](const Node& n) {
        if (const RectTransform* rt = n.GetComponent<RectTransform>()) {
            rt->SyncFromNode();
            WriteOne(*rt, rt->anchoredPos, rt->lastWritten, rt->written);
        }
        return true;
    });
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const
{
    // The matrix below is built from node positions, so they have to match the current anchors
    // first. Without a node the corners stay in local space.
    ApplyLayout();
    Rect r = rect();
    const Vector3 local[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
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
    // Grows a box around all four corners, since rotation can make any of them extreme: a 100 x
    // 100 square turned by 45 degrees gives about 141 x 141.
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
    // Takes the node's own depth, so the point lies in the rect's plane as long as the node is not
    // tilted out of the screen.
    Vector3 world{screen.x, screen.y, node()->position().z};
    return node()->InverseTransformPoint(world).xy();
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const
{
    Vector2 p = ScreenToLocalPoint(screen);
    Rect r = rect();
    // Edges count as inside, so a point on a shared border hits both neighbours.
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

} // namespace engine
