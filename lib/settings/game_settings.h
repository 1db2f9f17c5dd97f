#pragma once
// The switches read across the game; one asset per platform build, chosen at start-up.
#include <string>

#include "lib/game/col_space.h"
#include "lib/localisation/country_code.h"

namespace spectrel::settings {

// Where a desktop build keeps its cloud copy.
enum class DesktopCloudBackend {
    DeviceOnly = 0,       // no cloud copy
    SavedGamesFolder = 1, // a saved-games slot in CloudSaveFolder (a synced folder works as a cloud)
    KeyValueFile = 2,     // a key-value store file in CloudSaveFolder
};

class GameSettings {
public:
    virtual ~GameSettings() = default;

    bool LogEnabled = false;
    bool MarkLocalizedText = false;
    bool DontShuffleBoards = false;    // debug: start boards solved
    bool OverrideLanguage = false;
    localisation::CountryCode Language = localisation::CountryCode::enUK;
    bool UseAssetBundles = true;
    bool AllowFullscreen = false;
    bool AllowPinchZoom = true;
    game::ColSpace BoardColorMode = game::ColSpace::RGB;
    bool LoadPlayerSave = true;        // read saves at start-up
    bool SavePlayerSave = true;        // write saves
    bool UseCloudSave = true;          // use the cloud slot
    bool UseBson = true;               // BSON instead of JSON for the local session and level-state files
    // Desktop builds only; phones use their platform's service.
    settings::DesktopCloudBackend DesktopCloudBackend = settings::DesktopCloudBackend::DeviceOnly;
    std::string CloudSaveFolder;       // set by --cloud-dir DIR
};

} // namespace spectrel::settings
