/*
 * Compares the canvas's width and height each frame and moves elements between their portrait and
 * landscape places when the answer changes. Both components save the portrait values on the way
 * into landscape and write them back on the way out, so the switches must alternate: a second save
 * while in landscape would record moved values as portrait ones.
 */
#include "lib/ui/landscape_columns.h"

#include <algorithm>

#include "engine/scene/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "lib/ui/fit_width.h"

namespace spectrel::ui {

bool OnLandscapeCanvas(const engine::Node* node)
{
    if (!node) return false;
    // Climbs to the nearest canvas, or to the root when there is none.
    const engine::Node* top = node;
    while (top->parent() && !top->GetComponent<engine::Canvas>()) top = top->parent();
    const auto* canvasRect = top->GetComponent<engine::RectTransform>();
    if (!canvasRect) return false;
    const engine::Rect whole = canvasRect->rect();
    return whole.width > 0 && whole.height > 0 && whole.width > whole.height;
}

void LandscapePlace::Apply()
{
    const bool wide = OnLandscapeCanvas(node());
    auto* rect = node()->GetComponent<engine::RectTransform>();
    // Without a rect the flag is left unchanged, so a later frame tries again.
    if (wide == landscape || !rect) return;
    landscape = wide;
    if (wide) {
        portraitMin = rect->anchorMin, portraitMax = rect->anchorMax, portraitPivot = rect->pivot;
        portraitPosition = rect->anchoredPosition(), portraitSize = rect->sizeDelta;
        rect->anchorMin = rect->anchorMax = rect->pivot = Anchor;
        if (Size.x > 0 && Size.y > 0) rect->sizeDelta = Size;
        rect->SetAnchoredPosition(Position);
    } else {
        rect->anchorMin = portraitMin, rect->anchorMax = portraitMax, rect->pivot = portraitPivot;
        rect->sizeDelta = portraitSize;
        rect->SetAnchoredPosition(portraitPosition);
    }
}

void LandscapeColumns::Apply()
{
    const bool wide = OnLandscapeCanvas(node());
    if (wide != landscape) Lay(wide);
}

void LandscapeColumns::Rearrange(const std::function<void()>& move)
{
    // Back to portrait first, so `move` works on portrait positions and the second Lay saves the
    // new ones. This returns to the shape the page had; the next Apply picks up a changed canvas.
    const bool wide = landscape;
    if (wide) Lay(false);
    move();
    if (wide) Lay(true);
}

void LandscapeColumns::Lay(bool toLandscape)
{
    auto* page = node()->GetComponent<engine::RectTransform>();
    if (!page) return;
    auto* fit = node()->GetComponent<FitScale>();
    landscape = toLandscape;
    if (!toLandscape) {
        for (auto& [rect, place] : portraitPlaces) rect->SetAnchoredPosition(place);
        portraitPlaces.clear();
        page->sizeDelta = portraitSize;
        if (fit) fit->Width = portraitFitWidth, fit->MaxScale = portraitMaxScale;
        return;
    }
    portraitSize = page->sizeDelta;
    // With width 1000 and Gap 100 the shift is 550: a centred row goes to x -550 or 550, the
    // middles of the two columns on a page 2100 wide.
    const float width = portraitSize.x, shift = (width + Gap) / 2;
    for (const auto& child : node()->children()) {
        auto* rect = child->GetComponent<engine::RectTransform>();
        // Children stretched in height stay as they are, having no single top to compare with
        // SplitAt.
        if (!rect || rect->anchorMin.y != rect->anchorMax.y) continue;
        const engine::Vector2 place = rect->anchoredPosition();
        portraitPlaces.emplace_back(rect, place);
        // With SplitAt 900 and SecondTop 0, a row at y -950 moves to -950 + 900 - 0 = -50 in the
        // second column.
        const bool fromTop = rect->anchorMin.y == 1;
        // Rows from the split down, and what hangs from the page's bottom, go to the second column.
        if (fromTop && -place.y >= SplitAt)
            rect->SetAnchoredPosition({place.x + shift, place.y + SplitAt - SecondTop});
        else if (!fromTop)
            rect->SetAnchoredPosition({place.x + shift, place.y});
        else
            rect->SetAnchoredPosition({place.x - shift, place.y});
    }
    // A page 1700 high leaves 800 below the split, so with SplitAt 900 the first column sets the
    // height.
    const float rest = portraitSize.y - SplitAt + SecondTop;
    page->sizeDelta = {2 * width + Gap, std::max(SplitAt, rest)};
    if (fit) {
        portraitFitWidth = fit->Width, portraitMaxScale = fit->MaxScale;
        fit->Width = 2 * width + Gap;
        fit->MaxScale = Zoom;
    }
}

} // namespace spectrel::ui
