#pragma once
// Every test fixture starts from, and leaves, a clean engine: no nodes, routines or tweens, time at
// zero with no fixed step, no queued input or pointer state, no write failure planted, and none of the
// menus' static slots still pointing at a manager the last test destroyed.
#include "engine/core/file_io.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "game/application/vantor_keyboard_and_android_button_handler.h"
#include "game/menu/i_menu_manager.h"
#include "game/ui/vantor_screen_manager.h"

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
    vantor::menu::IMenuManager::SetInstance(nullptr);
    vantor::menu::IDailyPuzzleMenu::SetInstance(nullptr);
    vantor::ui::ILaunchMenus::SetInstance(nullptr);
    vantor::application::IBackKeyMenus::SetInstance(nullptr);
}

} // namespace engine::testing
