#include "lib/ui/fit_width.h"

#include <algorithm>

#include "engine/scene/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace spectrel::ui {

float FitWidth::WidthFor(float parentWidth) const
{
    return std::max(0.0f, std::min(MaxWidth, parentWidth * Fraction - 2 * Margin));
}

void FitWidth::Fit()
{
    auto* rect = node()->GetComponent<engine::RectTransform>();
    if (!rect) return;
    const float parentWidth = rect->ParentRect().width;
    if (parentWidth <= 0) return; // not laid out yet
    // Only for a rect that does not stretch across its parent; its size delta is then its width.
    if (rect->anchorMin.x != rect->anchorMax.x) return;
    rect->sizeDelta.x = WidthFor(parentWidth);
}

float FitScale::ScaleFor(float parentWidth) const
{
    if (Width <= 0 || parentWidth <= 0) return 1;
    return std::clamp((parentWidth - 2 * Margin) / Width, 0.1f, std::max(1.0f, MaxScale));
}

void FitScale::Fit()
{
    auto* rect = node()->GetComponent<engine::RectTransform>();
    if (!rect) return;
    float parentWidth = rect->ParentRect().width;
    // A page of a pager may be wider than the screen it shows on: the screen's width counts too.
    for (const engine::Node* n = node()->parent(); n; n = n->parent())
        if (!n->parent() || n->GetComponent<engine::Canvas>())
            if (auto* top = n->GetComponent<engine::RectTransform>(); top && top->rect().width > 0)
                parentWidth = std::min(parentWidth, top->rect().width);
    if (parentWidth <= 0) return; // not laid out yet
    const float s = ScaleFor(parentWidth);
    if (node()->localScale().x != s) node()->SetLocalScale({s, s, 1});
}

} // namespace spectrel::ui
