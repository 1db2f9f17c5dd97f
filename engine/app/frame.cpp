/*
 * Advances the clock before any logic reads it, and runs LateUpdate last so it sees what this
 * frame's routines and tweens changed.
 */
#include "engine/app/frame.h"

#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"

namespace engine {

void StepFrame(float realSeconds)
{
    Time::Advance(realSeconds);
    SceneManager::Update();
    RoutineScheduler::Tick();
    TweenManager::Tick();
    SceneManager::LateUpdate();
}

void FinishFrame()
{
    RoutineScheduler::TickEndOfFrame();
    SceneManager::EndFrame();
}

} // namespace engine
