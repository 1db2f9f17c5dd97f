#pragma once
// A countdown for timed modes: shows the whole seconds left and calls back once when time is up.
#include <functional>

#include "engine/scene/component.h"

namespace engine {
class Label;
}

namespace spectrel::game {

class GameTimer : public engine::Component {
public:
    engine::Label* Text = nullptr; // shows the seconds left; may be unset
    float TimeRemaining = 0;       // seconds
    bool isRunning = false;
    bool isPaused = false;
    std::function<void()> OnTimeUp; // may be empty

    // Set TimeRemaining and OnTimeUp first.
    void StartTimer();
    void StopTimer();
    void Pause() { isPaused = true; }
    void Unpause();
    bool HasTriggeredTimeUp() const { return hasTriggeredTimeUp; }

protected:
    void Update() override;

private:
    bool hasTriggeredTimeUp = false;
    float lastTime = 0;   // Time::time and Time::frameCount at the last Update
    int lastFrame = 0;
    bool resumed = false; // started or unpaused since
};

} // namespace spectrel::game
