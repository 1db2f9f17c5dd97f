#pragma once
// The progress indicator of the start-up sequence; the game's widget draws one dot per stage.
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace spectrel::ui {

class BasicLoadingWidget : public engine::Component {
public:
    virtual void Advance(int stage, const std::string& stageName);
    // Ends once the widget has gone.
    virtual engine::Routine Finish();
};

} // namespace spectrel::ui
