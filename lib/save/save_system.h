#pragma once
// The front of saving: picks the platform's backend for every operation and applies the save switches.
#include <memory>

#include "lib/save/apple_cloud_backend.h"
#include "lib/save/google_play_backend.h"
#include "lib/save/save_backend.h"

namespace spectrel::save {

enum class BackendKind { DeviceOnly, GooglePlay, AppleCloud };
// By the platform key; desktop keys by the setting DesktopCloudBackend.
BackendKind ChooseBackendKind();
bool LoadPlayerSaveEnabled();
bool SavePlayerSaveEnabled();

template <typename T>
class SaveSystem {
public:
    static constexpr const char* AUTOSAVE_FILENAME = save::AUTOSAVE_FILENAME;
    static constexpr const char* LEVEL_STATES_FILENAME = save::LEVEL_STATES_FILENAME;
    static constexpr const char* LEVEL_SCORES_FILENAME = save::LEVEL_SCORES_FILENAME;

    // A new backend for each operation; a load keeps its backend alive until it answers.
    std::shared_ptr<ISaveBackend<T>> getBackend()
    {
        switch (ChooseBackendKind()) {
        case BackendKind::GooglePlay: return std::make_shared<GooglePlayBackend<T>>();
        case BackendKind::AppleCloud: return std::make_shared<AppleCloudBackend<T>>();
        default: return std::make_shared<DesktopBackendDebug<T>>();
        }
    }

    void LoadSession(LoadCallback<T> onLoad) { getBackend()->Load(AUTOSAVE_FILENAME, std::move(onLoad)); }

    // False when writing was wanted and failed; true when written or when writing is switched off.
    bool SaveSession(std::shared_ptr<T> sessionData, bool isMajorSave)
    {
        if (!SavePlayerSaveEnabled()) return true;
        auto saveFile = SaveFileFactory::CreateSaveFile(std::move(sessionData));
        return getBackend()->Save(saveFile, AUTOSAVE_FILENAME, isMajorSave);
    }

    void DeleteSavedSession() { getBackend()->Delete(AUTOSAVE_FILENAME); }

    LevelStateTable LoadLevelStates() { return LoadPlayerSaveEnabled() ? getBackend()->LoadLevelStates() : LevelStateTable{}; }
    bool SaveLevelStates(const LevelStateTable& levelStates)
    {
        return SavePlayerSaveEnabled() ? getBackend()->SaveLevelStates(levelStates) : true;
    }

    AverageScoreTable LoadAverageLevelScores() { return getBackend()->LoadAverageLevelScores(); }
    bool SaveAverageLevelScores(const AverageScoreTable& levelScores) { return getBackend()->SaveAverageLevelScores(levelScores); }
};

} // namespace spectrel::save
