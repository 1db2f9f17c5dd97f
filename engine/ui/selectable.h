#pragma once
// Base of pressable controls: an interactable flag and colour-tint states driven by the pointer.
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/ui/event_system.h"

namespace engine {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor = Color(0.96f, 0.96f, 0.96f, 1);
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
    Color selectedColor = Color(0.96f, 0.96f, 0.96f, 1);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class Transition { None, ColorTint };

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    Selectable() = default;
    Selectable(const Selectable& o);

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Graphic* targetGraphic = nullptr; // defaults to the Graphic on the same node
    bool navigationEnabled = true;    // keyboard navigation (not used on this platform beyond the flag)

    // Interactable and every CanvasGroup above allows it.
    bool IsInteractable() const;
    void SetInteractable(bool value);
    SelectionState currentState() const { return state; }
    bool isPressed() const { return pressed; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Applies the look of a state; the default tints the target graphic with the colour block.
    virtual void DoStateTransition(SelectionState newState, bool instant);
    void RefreshState(bool instant);

private:
    SelectionState state = SelectionState::Normal;
    bool pressed = false;
    bool hasState = false;
};

} // namespace engine
