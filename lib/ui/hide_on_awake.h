#pragma once
#include "engine/scene/component.h"

namespace spectrel::ui {

// Deactivates its object as soon as it wakes (authoring-time helpers hidden at run time).
class HideOnAwake : public engine::CloneableComponent<HideOnAwake> {
protected:
    void Awake() override;
};

} // namespace spectrel::ui
