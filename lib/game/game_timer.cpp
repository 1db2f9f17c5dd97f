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
}

void GameTimer::StopTimer()
{
    engine::Log::Info("StopTimer");
    isRunning = false;
}

void GameTimer::Update()
{
    if (!isRunning || isPaused) return;
    TimeRemaining -= engine::Time::deltaTime;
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
