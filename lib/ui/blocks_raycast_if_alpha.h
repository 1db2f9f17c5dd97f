#pragma once
// Lets one group take touches only while another is visible (a fading panel stops blocking once gone).
#include "engine/scene/component.h"

namespace engine {
class CanvasGroup;
}

namespace spectrel::ui {

class BlocksRaycastIfAlpha : public engine::Component {
public:
    engine::CanvasGroup* CheckAlphaOn = nullptr;
    engine::CanvasGroup* BlockRaycastOn = nullptr;

protected:
    void Update() override;
};
} // namespace spectrel::ui
