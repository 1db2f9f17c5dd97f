#include "game/application/vantor_keyboard_and_android_button_handler.h"

#include "engine/platform/platform.h"
#include "engine/scene/node.h"
#include "game/application/application_manager.h"
#include "lib/ui/base_screen.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/screen_manager.h"

namespace vantor::application {

void VantorKeyboardAndAndroidButtonHandler::HandleAndroidBackPressed()
{
    auto* app = ApplicationManager::Instance();
    if (app == nullptr || !app->IsReady) {
        engine::Platform::Quit();
        return;
    }
    auto* screens = spectrel::ui::ScreenManager::Instance();
    if (screens != nullptr && screens->IsInputBlocked()) return;

    spectrel::ui::PopupManager* popups = screens && screens->PopupManager ? screens->PopupManager
                                                                          : spectrel::ui::PopupManager::Instance();
    if (popups != nullptr && popups->CurrentPopup() != nullptr) {
        popups->CurrentPopup()->OnAndroidBack();
        return;
    }
    if (screens == nullptr) return;

    for (spectrel::ui::BaseScreen* screen : screens->ShowingTopmostFirst())
        if (screen->HandleBack()) return;

    if (screens->MenuHeader != nullptr && screens->MenuHeader->IsShowing()) screens->MenuHeader->ForceBack();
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
