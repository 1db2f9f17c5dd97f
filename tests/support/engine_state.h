#pragma once
// Every test fixture starts from, and leaves, a clean engine: no nodes, routines or tweens, time at
// zero with no fixed step, no queued input or pointer state, no write failure planted. (The menus keep
// no static slots: each is handed what it uses when its scene is built.)
#include "engine/core/file_io.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"

namespace engine::testing {

inline void ResetEngineState()
{
    SceneManager::Reset();
    RoutineScheduler::Reset();
    TweenManager::KillAll();
    Time::Reset();
    Time::fixedStep = 0;
    Input::Reset();
    EventSystem::Reset();
    files::SetWriteFailure(0);
}

} // namespace engine::testing
