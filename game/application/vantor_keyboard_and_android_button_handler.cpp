#include "game/application/vantor_keyboard_and_android_button_handler.h"

#include "engine/platform/platform.h"
#include "game/application/application_manager.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/game_manager.h"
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

    if (IBackKeyMenus* menus = IBackKeyMenus::Instance()) {
        if (menus->IsOptionsScreenOpen()) {
            menus->CloseOptionsScreen();
            return;
        }
        // The desktop asks first: a stray Escape must not close the game.
        if (menus->IsTitleScreenShowing()) {
            menus->ShowQuitPopup();
            return;
        }
        if (menus->IsClusterCutsceneActive()) {
            menus->OnCutsceneNext();
            return;
        }
        if (menus->IsGameScreenShowing()) {
            // During transitions and the intro the board's input is off, and the key waits with it.
            auto* game = spectrel::game::GameManager::Instance();
            if (game != nullptr && game->BoardInputManager != nullptr && game->BoardInputManager->InputEnabled)
                menus->OpenGameMenu();
            return;
        }
    }

    if (screens != nullptr && screens->MenuHeader != nullptr && screens->MenuHeader->IsShowing())
        screens->MenuHeader->ForceBack();
}

void VantorKeyboardAndAndroidButtonHandler::HandleEscapePressed()
{
    IBackKeyMenus* menus = IBackKeyMenus::Instance();
    if (menus == nullptr)
        engine::Platform::Quit();
    else
        menus->ShowQuitPopup();
}

void VantorKeyboardAndAndroidButtonHandler::HandleFullScreenPressed()
{
    if (auto* app = ApplicationManager::Instance()) app->SetFullScreen(!ApplicationManager::IsFullScreen());
}

} // namespace vantor::application
