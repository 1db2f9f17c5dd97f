/*
 * Maps the active platform and the game configuration to a backend kind and to the load and save
 * switches. Nothing is cached here: each call reads the configuration again, so a changed setting
 * applies from the next operation.
 */
#include "lib/save/save_system.h"

#include "lib/application/platform_key.h"
#include "lib/settings/game_config.h"

namespace spectrel::save {

BackendKind ChooseBackendKind()
{
    switch (application::ActivePlatformKey()) {
    case application::PlatformKey::GooglePlay: return BackendKind::GooglePlay;
    case application::PlatformKey::iOS: return BackendKind::AppleCloud;
    default: break;
    }
    // Reached only for keys other than GooglePlay and iOS, so the desktop setting can't override
    // those two.
    switch (settings::GameConfigManager::CurrentOrDefault()->DesktopCloudBackend) {
    case settings::DesktopCloudBackend::SavedGamesFolder: return BackendKind::GooglePlay;
    case settings::DesktopCloudBackend::KeyValueFile: return BackendKind::AppleCloud;
    default: return BackendKind::DeviceOnly;
    }
}

bool LoadPlayerSaveEnabled() { return settings::GameConfigManager::CurrentOrDefault()->LoadPlayerSave; }
bool SavePlayerSaveEnabled() { return settings::GameConfigManager::CurrentOrDefault()->SavePlayerSave; }

} // namespace spectrel::save
