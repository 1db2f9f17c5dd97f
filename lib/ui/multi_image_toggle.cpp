/*
 * Tints all graphics beneath a toggle whenever its selection state changes. The state picks a
 * colour from the toggle's colour block, and each graphic then cross-fades to it.
 */
#include "lib/ui/multi_image_toggle.h"

#include "engine/scene/node.h"
#include "engine/ui/graphic.h"

namespace spectrel::ui {

using engine::Color;
using engine::SelectionState;

Color MultiImageToggle::StateColor(SelectionState state) const
{
    Color c = Color::black();
    switch (state) {
    case SelectionState::Normal:
    // Selected shares the normal colour, so a toggle that keeps focus after a click does not look
    // different.
    case SelectionState::Selected: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    return c * colors.colorMultiplier;
}

void MultiImageToggle::DoStateTransition(SelectionState state, bool instant)
{
    // A toggle hidden by itself or by a parent is skipped.
    if (!node() || !node()->activeInHierarchy()) return;
    const Color c = StateColor(state);
    // A zero duration applies the colour without a visible fade.
    const float duration = instant ? 0.0f : colors.fadeDuration;
    for (engine::Graphic* g : node()->GetComponentsInChildren<engine::Graphic>(true)) {
        // The check mark stays hidden while the toggle is off.
        const Color target = (g == graphic && !isOn()) ? c.WithAlpha(0) : c;
        g->CrossFadeColor(target, duration, true);
    }
}

} // namespace spectrel::ui
