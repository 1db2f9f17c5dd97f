/*
 * Steps game logic in two halves around drawing: the clock moves first, so updates, routines and
 * tweens share one time, and LateUpdate sees whatever those three changed.
 */
#include "engine/app/frame.h"

#include "engine/core/background_writer.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"

namespace engine {

void StepFrame(float realSeconds)
{
    Time::Advance(realSeconds);
    files::BackgroundWriter::DeliverFinished(); // what the disk made of earlier saves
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
