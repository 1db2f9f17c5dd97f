#include "lib/ui/fit_width.h"

#include <algorithm>

#include "engine/scene/node.h"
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

} // namespace spectrel::ui
