#include "lib/game/game_timer.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/label.h"
#include "lib/game/game_manager.h"

namespace spectrel::game {

void GameTimer::StartTimer()
{
    engine::Log::Info("StartTimer");
    hasTriggeredTimeUp = false;
    isRunning = true;
    isPaused = false;
    resumed = true;
}

void GameTimer::Unpause()
{
    isPaused = false;
    resumed = true; // the pause, slept through or not, does not count
}

void GameTimer::StopTimer()
{
    engine::Log::Info("StopTimer");
    isRunning = false;
}

void GameTimer::Update()
{
    // A still window sleeps through frames, waking for the label's next second: after such a gap
    // the clock's time since the last Update counts, not only this frame's. The first Update after
    // a start counts its own frame.
    const bool gap = !resumed && engine::Time::frameCount > lastFrame + 1;
    const float elapsed = gap ? engine::Time::time - lastTime : engine::Time::deltaTime;
    lastTime = engine::Time::time;
    lastFrame = engine::Time::frameCount;
    resumed = false;
    if (!isRunning || isPaused) return;
    TimeRemaining -= elapsed;
    if (TimeRemaining >= 0) engine::Time::WakeIn(TimeRemaining - std::floor(TimeRemaining) + 0.001f);
    if (Text) {
        // The label never goes below zero, even on the frame that runs out.
        int shown = TimeRemaining > 0 ? int(std::floor(TimeRemaining)) : 0;
        Text->SetText(std::to_string(shown));
    }
    if (GameManager* manager = GameManager::Instance()) manager->LevelState.TimeRemaining = TimeRemaining;
    // Strictly below zero: exactly 0 still counts as time left.
    if (TimeRemaining < 0 && !hasTriggeredTimeUp) {
        hasTriggeredTimeUp = true;
        if (OnTimeUp) OnTimeUp();
    }
}

} // namespace spectrel::game
