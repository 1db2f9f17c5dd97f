/*
 * Gives the options code shared access to popups, settings and links, and places its buttons. The
 * helpers keep no state: they look up the current manager, configuration or application on each
 * call.
 */
#include "game/menu/options/options_widgets.h"

#include "engine/platform/platform.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/application/application_manager.h"
#include "game/settings/vantor_game_settings.h"
#include "lib/settings/game_config.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::options {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

spectrel::ui::PopupManager* Popups() { return spectrel::ui::PopupManager::Instance(); }

// Null when the current configuration is not a VantorGameSettings, so callers check before reading
// it.
std::shared_ptr<settings::VantorGameSettings> Settings()
{
    return std::dynamic_pointer_cast<settings::VantorGameSettings>(spectrel::settings::GameConfigManager::CurrentOrDefault());
}

void OpenURL(const std::string& url, const std::string& id, const std::string& eventName)
{
    if (auto* app = application::ApplicationManager::Instance()) app->OpenURL(url, id, eventName);
    else engine::Platform::OpenURL(url);
}

// Anchors to the parent's top centre, so y grows more negative downwards: a button 110 high placed
// at y -540 reaches down to -650.
engine::Button* AddButtonAt(const std::string& name, Node* parent, engine::Vector2 size, engine::Vector2 at, ManagedColorKey fill,
                            ManagedColorKey caption, const std::string& key)
{
    engine::Button* button = UiFactory::AddButton(name, parent, size, fill, caption, key);
    UiFactory::Rect(button->node())->pivot = {0.5f, 1}; // `at` is the top edge, as for the texts
    UiFactory::Place(button->node(), {0.5f, 1}, at);
    return button;
}

} // namespace vantor::menu::options
