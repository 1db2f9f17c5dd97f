#pragma once
// The settings assets of every platform build and the component that hands out the one in use.
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/singleton_component.h"
#include "lib/settings/game_settings.h"

namespace spectrel::settings {

class IGameSettingsProvider {
public:
    virtual ~IGameSettingsProvider() = default;
    virtual std::string Version() const = 0;
    virtual std::shared_ptr<settings::GameSettings> GameSettings() const = 0;
};

class GameConfig : public IGameSettingsProvider {
public:
    std::shared_ptr<settings::GameSettings> GameSettingsEditor;
    std::shared_ptr<settings::GameSettings> GameSettingsMobileF2P;
    std::shared_ptr<settings::GameSettings> GameSettingsMobileF2PDebug;
    std::shared_ptr<settings::GameSettings> GameSettingsDesktop;

    std::string Version() const override { return version; }
    void SetVersion(std::string value) { version = std::move(value); }

    // By the active platform key: Editor gives the editor asset, Windows/MacOS the desktop one,
    // iOS/GooglePlay the mobile one (its debug variant in a debug build); any other key a fresh
    // default settings object (made on every call, so nobody can change a shared default).
    std::shared_ptr<settings::GameSettings> GameSettings() const override;

    // The fresh default for unknown keys; the game installs a factory making its own derived settings.
    static void SetDefaultSettingsFactory(std::shared_ptr<settings::GameSettings> (*factory)());

private:
    std::string version;
};

class GameConfigManager : public engine::SingletonComponent<GameConfigManager> {
public:
    std::shared_ptr<IGameSettingsProvider> GameSettingsProviderAsset;

    IGameSettingsProvider* GameSettingsProvider() const { return GameSettingsProviderAsset.get(); }
    // None without a provider.
    std::shared_ptr<settings::GameSettings> GameSettings() const;
    std::optional<std::string> Version() const;

    // The settings of the instance, or a shared default record when there is none (tests, tools).
    static std::shared_ptr<settings::GameSettings> CurrentOrDefault();
};

} // namespace spectrel::settings
