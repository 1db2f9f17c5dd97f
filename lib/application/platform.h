#pragma once
// Platform objects: sign the player in to the platform's services before the session loads.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "lib/application/cloud_key_value_store.h"
#include "lib/application/platform_key.h"
#include "lib/application/saved_games_service.h"

namespace spectrel::settings {
class GameSettings;
}

namespace spectrel::application {

class IPlatform {
public:
    virtual ~IPlatform() = default;
    virtual void Init() = 0;
    // A routine that ends when the platform is ready.
    virtual engine::Routine WaitForReady() = 0;
};

// A platform without services (desktop, unknown keys).
class BasePlatform : public IPlatform {
public:
    void Init() override {}
    engine::Routine WaitForReady() override;
};

// Signs in to the play-games service; start-up waits for the answer at most about 10 seconds.
class GooglePlayPlatform : public BasePlatform {
public:
    static constexpr float SignInWaitLimit = 10.0f;

    explicit GooglePlayPlatform(std::shared_ptr<IPlayGamesService> service, bool logEnabled = false);
    void Init() override;
    engine::Routine WaitForReady() override;
    bool HasProcessedSignIn() const { return hasProcessedSignIn; }

private:
    std::shared_ptr<IPlayGamesService> service;
    bool logEnabled;
    bool hasProcessedSignIn = false;
};

// Watches the cloud key-value store and raises the cloud-change flag on server changes.
class ApplePlatform : public BasePlatform {
public:
    static constexpr const char* CLOUD_DATA_KEY = "data";

    explicit ApplePlatform(std::shared_ptr<ICloudKeyValueStore> store);
    void Init() override;
    // Answers whether the store should go on updating the keys.
    bool OnCloudChange(const std::vector<std::string>& changedKeys, CloudChangeReason changeReason);

private:
    std::shared_ptr<ICloudKeyValueStore> store;
};

// The platform object for a key: iOS the Apple platform, GooglePlay the play-games platform over
// `playGames`; desktop keys follow the settings' DesktopCloudBackend and CloudSaveFolder (a folder
// saved-games slot, a key-value file, or no services); every other key the base platform.
std::unique_ptr<IPlatform> CreatePlatform(PlatformKey key, const settings::GameSettings& settings,
                                          std::shared_ptr<IPlayGamesService> playGames = nullptr,
                                          std::shared_ptr<ICloudKeyValueStore> cloudStore = nullptr);

// "--cloud-dir DIR" (or "--cloud-dir=DIR") from the command line; none when absent.
std::optional<std::string> CloudDirFromArguments(const std::vector<std::string>& arguments);
// Applies "--cloud-dir DIR" to the settings: the folder becomes CloudSaveFolder, and a device-only
// desktop build switches to the saved-games slot in it. Returns whether the option was given.
bool ApplyCloudArguments(settings::GameSettings& settings, const std::vector<std::string>& arguments);

} // namespace spectrel::application
