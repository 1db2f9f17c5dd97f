#include "game/menu/options/quit_popup.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "game/menu/options/options_widgets.h"
#include "lib/ui/popup_manager.h"

namespace vantor::menu::options {

using engine::Log;

void QuitPopup::Show()
{
    if (auto* popups = Popups()) popups->Show("popup_quit_title", "popup_quit_body", [this] { Confirm(); }, [this] { Cancel(); });
    else Confirm();
}

void QuitPopup::Confirm()
{
    // A page cannot close its tab: stopping the loop there would only freeze it, so the player
    // stays on the title the popup was asked from.
    if (!CanQuit) {
        Log::Info("QuitPopup: a page cannot quit; staying on the title");
        return;
    }
    Log::Info("QuitPopup: quitting");
    engine::Platform::Quit();
}

void QuitPopup::Cancel() {}

} // namespace vantor::menu::options
