/*
 * Draws interface canvases. Enabled canvases register themselves, and the renderer asks a source
 * installed by OnEnable for the top-level ones in draw order. Each is laid out first and then
 * walked from its node down, because the walk reads world rects that layout has set. Alpha and
 * clip travel down the recursion by value, so what a node changes reaches its subtree but not its
 * siblings.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_batch.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
// Non-owning list shared by OnEnable, OnDisable, the destructor and ActiveCanvases; a canvas must
// leave it before its memory goes.
std::vector<Canvas*>& Registry()
{
    static std::vector<Canvas*> list;
    return list;
}

// Sibling indices from the scene root down: compares nodes in hierarchy (draw) order.
std::vector<int> HierarchyKey(const Node* n)
{
    std::vector<int> key;
    for (; n; n = n->parent()) {
        if (n->parent()) {
            key.push_back(n->GetSiblingIndex());
        } else {
            // A root has no parent to give it an index, so its place among the scene roots stands
            // in; 0 if it is not found there.
            const auto& roots = SceneManager::Roots();
            int idx = 0;
            for (size_t i = 0; i < roots.size(); ++i)
                if (roots[i].get() == n) idx = int(i);
            key.push_back(idx);
        }
    }
    // Gathered from the node up, so reversed to compare root first: {0,2} sorts before {0,2,1},
    // which sorts before {1}.
    std::reverse(key.begin(), key.end());
    return key;
}

// Screen rect (y up) to SDL pixels (y down), intersected with the current clip.
Rect ClipFor(const RectTransform& rt, const Rect& current, int targetHeight)
{
    Rect w = rt.worldRect();
    // The top edge becomes the origin: with a target 1920 high, a rect at y 100 and height 200 has
    // yMax 300 and lands at y 1620.
    Rect r{w.x, float(targetHeight) - w.yMax(), w.width, w.height};
    // A negative width means no clip is set yet, so the first mask's rect is taken whole.
    if (current.width < 0) return r;
    float x0 = std::max(r.xMin(), current.xMin()), y0 = std::max(r.yMin(), current.yMin());
    float x1 = std::min(r.xMax(), current.xMax()), y1 = std::min(r.yMax(), current.yMax());
    // Rects that do not overlap collapse to zero size; a negative width here would read as "no
    // clip" and show everything.
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Walks the components directly: no lists are built per node per frame.
void SubmitNode(Node& n, RenderBatch& batch, float parentAlpha, Rect clip)
{
    if (!n.activeSelf()) return; // the walk starts at an active canvas, so ancestors are active
    float alpha = parentAlpha;
    // Under a parent alpha of 0.5, a group with alpha 0.5 gives 0.25, or 0.5 when it ignores
    // parent groups.
    for (auto& c : n.Components())
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && !c->IsDestroyed() && g->IsEnabled())
            alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    if (alpha <= 0.0f) return; // a fully transparent group hides its whole subtree
    if (RectMask2D* mask = n.GetComponent<RectMask2D>())
        if (mask->IsEnabled())
            if (RectTransform* rt = n.GetComponent<RectTransform>()) clip = ClipFor(*rt, clip, batch.targetHeight);
    if (clip.width >= 0 && (clip.width <= 0 || clip.height <= 0)) return;
    for (auto& c : n.Components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || c->IsDestroyed() || !g->IsEnabled()) continue;
        // Set for each graphic, since the batch may still hold the clip of a subtree walked
        // earlier.
        batch.clip = clip;
        g->SubmitUI(batch, alpha);
    }
    // Children come after the node's own graphics and so draw over them.
    for (size_t i = 0; i < n.children().size(); ++i) SubmitNode(*n.children()[i], batch, alpha, clip);
}
} // namespace

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const
{
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1;
    // The logarithms below need positive ratios.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
    // Blend in log space so width and height matching weigh evenly, as canvas scalers do.
    float lw = std::log2(screenWidth / referenceResolution.x);
    float lh = std::log2(screenHeight / referenceResolution.y);
    // A 2160 x 1920 screen against 1080 x 1920 gives logs 1 and 0: matching 0 scales by 2, 1 by 1,
    // and 0.5 by about 1.41.
    return std::pow(2.0f, Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
}

float Canvas::scaleFactor() const
{
    const CanvasScaler* s = node() ? node()->GetComponent<CanvasScaler>() : nullptr;
    float f = s ? s->ScaleFactorFor(float(Renderer::ScreenWidth()), float(Renderer::ScreenHeight())) : 1.0f;
    return f > 0 ? f : 1.0f;
}

void Canvas::UpdateLayout()
{
    if (!node()) return;
    if (!node()->GetComponent<RectTransform>()) node()->AddComponent<RectTransform>();
    RectTransform::ApplyLayoutTree(node());
}

void Canvas::Submit(RenderBatch& batch)
{
    if (!node()) return;
    SubmitNode(*node(), batch, 1.0f, Rect(0, 0, -1, -1));
    // Keeps the last graphic's clip from cutting whatever is added to the batch next.
    batch.clip = {0, 0, -1, -1};
}

Canvas::~Canvas()
{
    // Removes the entry even if OnDisable has not run; erasing an absent one does nothing.
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Canvas::SubmitScreen(RenderBatch& batch)
{
    UpdateLayout();
    Submit(batch);
}

void Canvas::OnEnable()
{
    // The renderer draws canvases through this source; installing it here keeps rendering free of the interface.
    Renderer::SetScreenLayerSource([] {
        // Built anew on each call, so the source follows canvases as they come and go.
        std::vector<Canvas*> canvases = ActiveCanvases();
        return std::vector<ScreenLayer*>(canvases.begin(), canvases.end());
    });
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
    if (node() && !node()->GetComponent<RectTransform>()) node()->AddComponent<RectTransform>();
}

void Canvas::OnDisable()
{
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

std::vector<Canvas*> Canvas::ActiveCanvases()
{
    std::vector<std::pair<std::vector<int>, Canvas*>> found;
    for (Canvas* c : Registry()) {
        if (!c->IsActiveAndEnabled()) continue;
        bool nested = false;
        // A nested canvas is reached by the walk of the one above it, so listing it too would draw
        // it twice.
        for (const Node* p = c->node()->parent(); p && !nested; p = p->parent())
            if (p->GetComponent<Canvas>()) nested = true;
        if (!nested) found.push_back({HierarchyKey(c->node()), c});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
        return a.first < b.first;
    });
    std::vector<Canvas*> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

} // namespace engine
