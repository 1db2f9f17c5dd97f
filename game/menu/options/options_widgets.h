#pragma once
// Pieces the options screen and its popups share: the popups, the settings, links and placed buttons.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "lib/ui/style_manager.h"

namespace engine {
class Button;
class Node;
} // namespace engine
namespace spectrel::ui {
class PopupManager;
}
namespace vantor::settings {
class VantorGameSettings;
}

namespace vantor::menu::options {

spectrel::ui::PopupManager* Popups();
std::shared_ptr<settings::VantorGameSettings> Settings();
// Through the application where there is one (it logs the link's event), else straight to the platform.
void OpenURL(const std::string& url, const std::string& id, const std::string& eventName);
// A button whose top edge sits at `at`, as for the texts.
engine::Button* AddButtonAt(const std::string& name, engine::Node* parent, engine::Vector2 size, engine::Vector2 at,
                            spectrel::ui::ManagedColorKey fill, spectrel::ui::ManagedColorKey caption, const std::string& key);

} // namespace vantor::menu::options
