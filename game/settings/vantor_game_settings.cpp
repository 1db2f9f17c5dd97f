/*
 * Collects the hashed ids of the debug devices and registers the game's own settings class as the
 * library's default.
 */
#include "game/settings/vantor_game_settings.h"

#include "lib/settings/game_config.h"

namespace vantor::settings {

std::vector<std::string> VantorGameSettings::ConsentDebugDeviceIds() const
{
    std::vector<std::string> ids;
    ids.reserve(ConsentDebugDevices.size());
    for (const auto& device : ConsentDebugDevices) ids.push_back(device.HashedId);
    return ids;
}

void VantorGameSettings::InstallAsDefault()
{
    // The factory makes a new object on each call, so changing one leaves the others alone.
    spectrel::settings::GameConfig::SetDefaultSettingsFactory(
        []() -> std::shared_ptr<spectrel::settings::GameSettings> { return std::make_shared<VantorGameSettings>(); });
}

} // namespace vantor::settings
