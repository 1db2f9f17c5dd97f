/*
 * Polls for Escape on each update and passes a press to the overridable back handler.
 */
#include "lib/application/keyboard_and_android_button_handler.h"

#include "engine/input/input.h"

namespace spectrel::application {

void KeyboardAndAndroidButtonHandler::Update()
{
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) HandleAndroidBackPressed();
}

} // namespace spectrel::application
