#pragma once
// Frame-by-frame sprite animation on an interface image.
#include <memory>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace engine {
class Image;
class Sprite;
} // namespace engine

namespace spectrel::ui {

class SimpleAnim : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::Sprite>> Sprites; // frames in order
    engine::Image* TargetImage = nullptr;

    // Shows every frame once over `duration` seconds, ending right after the last frame.
    engine::RoutineHandle Play(float duration, bool forwards);
    // Reverses the frame order in place.
    void Reverse();

private:
    engine::Routine PlayFrames(float duration, bool forwards);
};

} // namespace spectrel::ui
