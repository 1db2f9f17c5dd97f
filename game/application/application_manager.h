#pragma once
// Holds what the whole application shares: the platform key, the platform object and the settings.
#include <memory>

#include "engine/scene/singleton_component.h"
#include "game/settings/vantor_game_settings.h"
#include "lib/application/platform.h"
#include "lib/application/platform_key.h"

namespace vantor::application {

class ApplicationManager : public engine::SingletonComponent<ApplicationManager> {
public:
    std::unique_ptr<spectrel::application::IPlatform> Platform; // created by the "Platform" loading stage
    spectrel::application::PlatformKey PlatformKey = spectrel::application::PlatformKey::Unspecified;

    // Sets PlatformKey and makes the library's settings choice follow it.
    void SetPlatformKey(spectrel::application::PlatformKey key);

    // The settings in use as the game's own type; none when absent or of another type.
    std::shared_ptr<settings::VantorGameSettings> GameSettings() const;

protected:
    void OnAwake() override;
};

} // namespace vantor::application
