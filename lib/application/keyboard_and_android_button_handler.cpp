/*
 * Polls the keys on each update and turns them into calls to overridable handlers.
 */
#include "lib/application/keyboard_and_android_button_handler.h"

#include "engine/input/input.h"

namespace spectrel::application {

void KeyboardAndAndroidButtonHandler::Update()
{
    using engine::Input;
    using engine::KeyCode;
    if (Input::GetKeyDown(KeyCode::Escape)) HandleAndroidBackPressed();
    // Alt counts while held, but Return must be the key going down.
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    if (Input::GetKeyDown(KeyCode::F11) || (alt && Input::GetKeyDown(KeyCode::Return))) HandleFullScreenPressed();
}

} // namespace spectrel::application
