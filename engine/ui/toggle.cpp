/*
 * Keeps a toggle's value, its check mark and its group consistent. A toggle and its group point at
 * each other, so either destructor unlinks the other side. Value changes go through Set, which
 * lets the group switch the other toggles off before this one raises its own event.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/ui/graphic.h"

namespace engine {

Toggle::~Toggle()
{
    if (groupRef) {
        auto& t = groupRef->toggles;
        t.erase(std::remove(t.begin(), t.end(), this), t.end());
    }
}

void Toggle::SetGroup(ToggleGroup* g)
{
    if (groupRef == g) return;
    if (groupRef) {
        auto& t = groupRef->toggles;
        t.erase(std::remove(t.begin(), t.end(), this), t.end());
    }
    groupRef = g;
    if (g) {
        g->toggles.push_back(this);
        // A toggle that joins while on wins: the others go off, without events.
        if (isOnValue) g->NotifyToggleOn(this, false);
    }
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify)
{
    bool before = isOnValue;
    isOnValue = value;
    if (groupRef) {
        // A group that may not be empty keeps its last toggle on.
        if (isOnValue || (!groupRef->AnyTogglesOn() && !groupRef->allowSwitchOff)) {
            // Switching off the only lit toggle ends here with the value back at true, so it
            // equals before and no event is raised.
            isOnValue = true;
            groupRef->NotifyToggleOn(this, notify);
        }
    }
    UpdateCheckGraphic();
    if (notify && before != isOnValue) onValueChanged.Invoke(isOnValue);
}

void Toggle::UpdateCheckGraphic()
{
    if (graphic) graphic->CrossFadeAlpha(isOnValue ? 1.0f : 0.0f, 0.0f);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    UpdateCheckGraphic();
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOnValue);
}

ToggleGroup::~ToggleGroup()
{
    for (Toggle* t : toggles) t->groupRef = nullptr;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify)
{
    // Listeners may join or leave the group during Invoke, so the loop walks a copy.
    auto copy = toggles;
    for (Toggle* t : copy)
        if (t != toggle && t->isOnValue) {
            t->isOnValue = false;
            t->UpdateCheckGraphic();
            if (notify) t->onValueChanged.Invoke(false);
        }
}

void ToggleGroup::SetAllTogglesOff(bool notify)
{
    auto copy = toggles;
    for (Toggle* t : copy)
        if (t->isOnValue) {
            // Written directly because Set would turn the last toggle back on when allowSwitchOff
            // is false; this call may leave none on.
            t->isOnValue = false;
            t->UpdateCheckGraphic();
            if (notify) t->onValueChanged.Invoke(false);
        }
}

bool ToggleGroup::AnyTogglesOn() const
{
    return std::any_of(toggles.begin(), toggles.end(), [](Toggle* t) { return t->isOnValue; });
}

} // namespace engine
