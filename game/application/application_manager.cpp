#include "game/application/application_manager.h"

#include "lib/settings/game_config.h"

namespace vantor::application {

void ApplicationManager::OnAwake()
{
    settings::VantorGameSettings::InstallAsDefault();
    spectrel::application::SetActivePlatformKey(PlatformKey);
}

void ApplicationManager::SetPlatformKey(spectrel::application::PlatformKey key)
{
    PlatformKey = key;
    spectrel::application::SetActivePlatformKey(key);
}

std::shared_ptr<settings::VantorGameSettings> ApplicationManager::GameSettings() const
{
    auto* config = spectrel::settings::GameConfigManager::Instance();
    if (config == nullptr) return nullptr;
    return std::dynamic_pointer_cast<settings::VantorGameSettings>(config->GameSettings());
}

} // namespace vantor::application
