/*
 * Builds the platform object for a key and the settings, and carries out its sign-in or cloud
 * subscription. Init publishes the service or store as the shared instance and starts the work;
 * WaitForReady then lets start-up wait for it. Command-line options change the settings, so they
 * must be applied before CreatePlatform reads them.
 */
#include "lib/application/platform.h"
#include "lib/settings/game_settings.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "lib/save/cloud_save_manager.h"
#include "lib/settings/game_settings.h"

namespace spectrel::application {

engine::Routine BasePlatform::WaitForReady()
{
    co_await engine::Wait::NextFrame();
}

GooglePlayPlatform::GooglePlayPlatform(std::shared_ptr<IPlayGamesService> playGames, bool log)
    : service(std::move(playGames)), logEnabled(log)
{
}

void GooglePlayPlatform::Init()
{
    engine::Log::Info("GooglePlayPlatform.Init");
    PlayGamesPlatform::SetInstance(service);
    if (!service) {
        // With no service no answer will ever come, so the flag is set here to spare WaitForReady
        // the full time limit.
        hasProcessedSignIn = true;
        return;
    }
    service->SetDebugLogEnabled(logEnabled);
    service->Activate();
    // The callback captures this, so the platform must live until the service has answered. Any
    // status counts as processed, including a failed sign-in.
    service->Authenticate([this](SignInStatus status) {
        engine::Log::Info("GooglePlayPlatform.Authenticate status: " + ToString(status));
        hasProcessedSignIn = true;
    });
}

engine::Routine GooglePlayPlatform::WaitForReady()
{
    float timer = 0;
    engine::Log::Info("GooglePlayPlatform.Checking, timer = " + std::to_string(timer));
    co_await engine::Wait::NextFrame();
    for (;;) {
        timer += engine::Time::deltaTime;
        // Checked once a frame, so the limit can be overrun by part of a frame. At 0.5 seconds a
        // frame, the 20th pass reaches 10 and ends the wait without an answer.
        if (hasProcessedSignIn || timer >= SignInWaitLimit) {
            co_await engine::Wait::NextFrame();
            co_return;
        }
        engine::Log::Info("GooglePlayPlatform.Checking, timer = " + std::to_string(timer));
        co_await engine::Wait::NextFrame();
    }
}

ApplePlatform::ApplePlatform(std::shared_ptr<ICloudKeyValueStore> cloudStore) : store(std::move(cloudStore)) {}

void ApplePlatform::Init()
{
    CloudKeyValueStore::SetInstance(store);
    if (!store) return;
    // Both subscriptions are made before Synchronize, so changes it brings in find their handlers
    // in place.
    store->SubscribeChanges([this](const auto& keys, CloudChangeReason reason) { return OnCloudChange(keys, reason); });
    store->SubscribeKey(CLOUD_DATA_KEY, [](const std::optional<std::string>& value) {
        engine::Log::Info("ApplePlatform.OnKeyChange " + value.value_or(""));
    });
    engine::Log::Info("ApplePlatform.init Cloud");
    store->Synchronize();
    engine::Log::Info("**** ApplePlatform CHECK DATA:");
    engine::Log::Info(store->GetString(CLOUD_DATA_KEY).value_or(""));
}

bool ApplePlatform::OnCloudChange(const std::vector<std::string>& changedKeys, CloudChangeReason changeReason)
{
    engine::Log::Info("ApplePlatform.OnCloudChange " + ToString(changeReason));
    switch (changeReason) {
    case CloudChangeReason::ServerChange:
        // Without a save manager the change is not flagged, yet the store is still told to go on.
        if (auto* manager = save::CloudSaveManager::Instance()) manager->CloudDataChanged();
        return true;
    case CloudChangeReason::InitialSyncChange:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<IPlatform> CreatePlatform(PlatformKey key, const settings::GameSettings& settings,
                                          std::shared_ptr<IPlayGamesService> playGames, std::shared_ptr<ICloudKeyValueStore> cloudStore)
{
    switch (key) {
    case PlatformKey::iOS:
        return std::make_unique<ApplePlatform>(std::move(cloudStore));
    case PlatformKey::GooglePlay:
        return std::make_unique<GooglePlayPlatform>(std::move(playGames), settings.LogEnabled);
    case PlatformKey::Windows:
    case PlatformKey::MacOS:
    case PlatformKey::Editor:
    case PlatformKey::Unspecified:
        break;
    }
    switch (settings.DesktopCloudBackend) {
    case settings::DesktopCloudBackend::SavedGamesFolder:
        // A service passed in by the caller takes precedence over the folder setting.
        if (!playGames) {
            if (settings.CloudSaveFolder.empty()) playGames = std::make_shared<SignedOutPlayGamesService>();
            else playGames = std::make_shared<FolderPlayGamesService>(settings.CloudSaveFolder);
        }
        return std::make_unique<GooglePlayPlatform>(std::move(playGames), settings.LogEnabled);
    case settings::DesktopCloudBackend::KeyValueFile:
        // With neither a store nor a folder the platform gets a null store, and its Init stops
        // after publishing it.
        if (!cloudStore && !settings.CloudSaveFolder.empty())
            cloudStore = std::make_shared<FileKeyValueStore>(engine::Platform::Combine(settings.CloudSaveFolder, "cloud-store.json"));
        return std::make_unique<ApplePlatform>(std::move(cloudStore));
    default:
        return std::make_unique<BasePlatform>();
    }
}

std::optional<std::string> CloudDirFromArguments(const std::vector<std::string>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        // The first match wins. As the last argument, "--cloud-dir" has no value and is passed
        // over.
        if (arguments[i] == "--cloud-dir" && i + 1 < arguments.size()) return arguments[i + 1];
        // 12 is the length of "--cloud-dir=", so "--cloud-dir=saves" gives "saves". Nothing after
        // the equals sign gives an empty string, which still counts as given.
        if (arguments[i].rfind("--cloud-dir=", 0) == 0) return arguments[i].substr(12);
    }
    return std::nullopt;
}

bool ApplyCloudArguments(settings::GameSettings& settings, const std::vector<std::string>& arguments)
{
    auto dir = CloudDirFromArguments(arguments);
    if (!dir) return false;
    settings.CloudSaveFolder = *dir;
    // Only the device-only choice is replaced; a key-value file backend stays and uses the new
    // folder.
    if (settings.DesktopCloudBackend == settings::DesktopCloudBackend::DeviceOnly)
        settings.DesktopCloudBackend = settings::DesktopCloudBackend::SavedGamesFolder;
    return true;
}

} // namespace spectrel::application
