#pragma once
// An on/off control; toggles in one ToggleGroup keep at most one switched on.
#include <vector>

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle() = default;
    // A copy keeps the value; the check mark and group belong to the original tree and are set again.
    Toggle(const Toggle& o) : Selectable(o), graphic(nullptr), isOnValue(o.isOnValue) {}
    ~Toggle() override;

    Event<bool> onValueChanged;
    Graphic* graphic = nullptr; // the check mark: alpha 0 while off

    bool isOn() const { return isOnValue; }
    // Changes the value and raises onValueChanged when it changed.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    ToggleGroup* group() const { return groupRef; }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Toggle>(*this); }

protected:
    void OnEnable() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void UpdateCheckGraphic();
    ToggleGroup* groupRef = nullptr;
    bool isOnValue = false;
};

class ToggleGroup : public Component {
public:
    ~ToggleGroup() override;
    bool allowSwitchOff = false;

    // Switches every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    void SetAllTogglesOff(bool notify = true);
    bool AnyTogglesOn() const;
    const std::vector<Toggle*>& Toggles() const { return toggles; }

private:
    friend class Toggle;
    std::vector<Toggle*> toggles;
};

} // namespace engine
