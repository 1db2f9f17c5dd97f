/*
 * Picks the settings for the active platform and hands them out through the manager. GameConfig
 * returns one of its stored settings by platform key, or asks the default factory for a platform
 * it does not list; GameConfigManager forwards to its provider.
 */
#include "lib/settings/game_config.h"

#include "lib/application/platform_key.h"

namespace spectrel::settings {

namespace {
std::shared_ptr<GameSettings> MakeBaseSettings() { return std::make_shared<GameSettings>(); }
// Shared by every GameConfig and never null, since the setter replaces null with MakeBaseSettings.
std::shared_ptr<GameSettings> (*defaultFactory)() = &MakeBaseSettings;
} // namespace

void GameConfig::SetDefaultSettingsFactory(std::shared_ptr<settings::GameSettings> (*factory)())
{
    defaultFactory = factory != nullptr ? factory : &MakeBaseSettings;
}

std::shared_ptr<GameSettings> GameConfig::GameSettings() const
{
    using application::PlatformKey;
    switch (application::ActivePlatformKey()) {
    case PlatformKey::Editor:
        return GameSettingsEditor;
    case PlatformKey::Windows:
    case PlatformKey::MacOS:
        return GameSettingsDesktop;
    case PlatformKey::iOS:
    case PlatformKey::GooglePlay:
#ifndef NDEBUG
        return GameSettingsMobileF2PDebug;
#else
        return GameSettingsMobileF2P;
#endif
    default:
        // The factory runs on each call, so with MakeBaseSettings two calls return two separate
        // objects.
        return defaultFactory();
    }
}

std::shared_ptr<GameSettings> GameConfigManager::GameSettings() const
{
    auto* provider = GameSettingsProvider();
    return provider != nullptr ? provider->GameSettings() : nullptr;
}

std::shared_ptr<GameSettings> GameConfigManager::CurrentOrDefault()
{
    // A missing manager, a missing provider and null settings all lead to the fallback below.
    if (auto* manager = Instance())
        if (auto current = manager->GameSettings()) return current;
    // Built on first use and shared by later calls; it is a plain GameSettings, not a product of
    // defaultFactory.
    static const auto fallback = std::make_shared<settings::GameSettings>();
    return fallback;
}

std::optional<std::string> GameConfigManager::Version() const
{
    auto* provider = GameSettingsProvider();
    if (provider == nullptr) return std::nullopt;
    return provider->Version();
}

} // namespace spectrel::settings
