/*
 * Reduces the interactable flag, the canvas groups above and the pointer press to one state and
 * shows it as a tint. Pointer events, SetInteractable and Update go through RefreshState, which
 * calls DoStateTransition only when the state differs from the last one applied. Polling in Update
 * picks up a group that changed above the control.
 */
#include "engine/ui/selectable.h"

#include "engine/scene/node.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

Selectable::Selectable(const Selectable& o)
    : Component(o), interactable(o.interactable), transition(o.transition), colors(o.colors), targetGraphic(nullptr),
      navigationEnabled(o.navigationEnabled)
{
    // The target graphic is found again on the clone's own node.
}

bool Selectable::IsInteractable() const
{
    return interactable && (!node() || CanvasGroup::EffectiveInteractable(node()));
}

void Selectable::SetInteractable(bool value)
{
    interactable = value;
    Node::MarkChanged();
    RefreshState(false);
}

void Selectable::Awake()
{
    if (!targetGraphic && node()) targetGraphic = node()->GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    // Forgetting the last state makes the next refresh apply the look even if the state is the
    // same.
    hasState = false;
    RefreshState(true);
}

void Selectable::OnDisable()
{
    // Clearing the press keeps the control from coming back pressed. Normal is applied directly
    // because RefreshState could choose Disabled.
    pressed = false;
    hasState = false;
    DoStateTransition(SelectionState::Normal, true);
}

void Selectable::Update() { RefreshState(false); }

void Selectable::RefreshState(bool instant)
{
    // Disabled outranks a press: a held control that is switched off looks disabled at once.
    SelectionState s = !IsInteractable() ? SelectionState::Disabled : pressed ? SelectionState::Pressed : SelectionState::Normal;
    if (hasState && s == state) return;
    state = s;
    hasState = true;
    DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState newState, bool instant)
{
    if (transition != Transition::ColorTint || !targetGraphic) return;
    Color c = colors.normalColor;
    switch (newState) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    targetGraphic->CrossFadeColor(c * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration);
}

void Selectable::OnPointerDown(PointerEventData&)
{
    if (!IsInteractable()) return;
    pressed = true;
    RefreshState(false);
}

void Selectable::OnPointerUp(PointerEventData&)
{
    // There is no interactable check here, so a control disabled while held still loses its press.
    pressed = false;
    RefreshState(false);
}

} // namespace engine
