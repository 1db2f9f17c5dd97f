/*
 * Turns the back, escape and full-screen keys into calls on the application's singletons, looked
 * up anew at each press. A ready application without a screen manager ignores back, and the
 * full-screen key does nothing without an application manager.
 */
#include "game/application/vantor_keyboard_and_android_button_handler.h"

#include "engine/platform/platform.h"
#include "game/application/application_manager.h"
#include "lib/ui/screen_manager.h"

namespace vantor::application {

void VantorKeyboardAndAndroidButtonHandler::HandleAndroidBackPressed()
{
    auto* app = ApplicationManager::Instance();
    if (app == nullptr || !app->IsReady) {
        engine::Platform::Quit();
        // Stops here so that the same press does not also reach the screens.
        return;
    }
    if (auto* screens = spectrel::ui::ScreenManager::Instance()) screens->HandleBack();
}

void VantorKeyboardAndAndroidButtonHandler::HandleEscapePressed()
{
    if (AskToQuit)
        AskToQuit();
    else
        engine::Platform::Quit();
}

void VantorKeyboardAndAndroidButtonHandler::HandleFullScreenPressed()
{
    if (auto* app = ApplicationManager::Instance()) app->SetFullScreen(!ApplicationManager::IsFullScreen());
}

} // namespace vantor::application
