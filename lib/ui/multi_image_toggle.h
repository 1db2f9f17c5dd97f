#pragma once
// A toggle whose colour states tint every image under it, not just one target graphic.
#include "engine/ui/toggle.h"

namespace spectrel::ui {

class MultiImageToggle : public engine::Toggle {
public:
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<MultiImageToggle>(*this); }

    // The colour a state shows: the block's colour for it times the multiplier.
    engine::Color StateColor(engine::SelectionState state) const;

protected:
    void DoStateTransition(engine::SelectionState state, bool instant) override;
};

} // namespace spectrel::ui
