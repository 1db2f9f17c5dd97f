#pragma once
// A control that raises onClick when pressed and released over it while interactable.
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Button() = default;
    Button(const Button& o) : Selectable(o) {} // listeners are not copied: the clone's owner adds its own

    Event<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // Runs the click listeners as a press would (when interactable).
    void Press();
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Button>(*this); }
};

} // namespace engine
