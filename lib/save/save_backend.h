#pragma once
// Where saves go: the backend interface and the shared base that keeps the device files.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "lib/save/average_score_table.h"
#include "lib/save/level_state_table.h"
#include "lib/save/local_store.h"
#include "lib/save/save_file.h"

namespace spectrel::save {

inline constexpr const char* AUTOSAVE_FILENAME = "progress";
inline constexpr const char* LEVEL_STATES_FILENAME = "states";
inline constexpr const char* LEVEL_SCORES_FILENAME = "scores";

template <typename T>
using LoadCallback = std::function<void(SaveFilePtr<T>)>;

template <typename T>
class ISaveBackend {
public:
    virtual ~ISaveBackend() = default;
    virtual std::string GetSaveLocation() = 0;
    // Calls onLoad exactly once, possibly in a later frame.
    virtual void Load(const std::string& fileName, LoadCallback<T> onLoad) = 0;
    // A major save also goes to the cloud. False when the device copy could not be written.
    virtual bool Save(const SaveFilePtr<T>& saveFile, const std::string& fileName, bool isMajorSave) = 0;
    virtual void Delete(const std::string& fileName) = 0;
    virtual LevelStateTable LoadLevelStates() = 0;
    virtual bool SaveLevelStates(const LevelStateTable& levelStates) = 0;
    virtual AverageScoreTable LoadAverageLevelScores() = 0;
    virtual bool SaveAverageLevelScores(const AverageScoreTable& levelScores) = 0;
};

// The switches the device files follow, read from the settings in use at each call.
Encoding LocalEncoding();  // BSON when UseBson
bool LocalIndented();      // JSON indented in editor runs
bool CloudSaveEnabled();   // UseCloudSave
std::string DefaultSaveLocation(); // the persistent data folder joined with "SaveFiles"

// Non-template halves of the base backend.
// Encodes and writes one file; an encoding error (a name BSON cannot hold) is logged and reported as false.
bool SaveEncoded(const LocalStore& store, const char* name, Encoding encoding, const std::function<std::string()>& encode,
                 bool durable = false);
LevelStateTable LoadLevelStatesFrom(const LocalStore& store);
bool SaveLevelStatesTo(const LocalStore& store, const LevelStateTable& levelStates);
AverageScoreTable LoadAverageLevelScoresFrom(const LocalStore& store);
bool SaveAverageLevelScoresTo(const LocalStore& store, const AverageScoreTable& levelScores);

template <typename T>
class BaseBackend : public ISaveBackend<T> {
public:
    std::string GetSaveLocation() override { return DefaultSaveLocation(); }

    // The device copy of the session; none when missing or damaged (a damaged file is moved aside).
    SaveFilePtr<T> LoadLocalSaveFile()
    {
        SaveFilePtr<T> file;
        store().Load(AUTOSAVE_FILENAME, LocalEncoding(), [&](const Json& tree) { file = SaveFile<T>::FromTree(tree); });
        return file;
    }
    // A durable write also waits for the disk (major saves: progress that must survive a power cut).
    bool SaveLocalSaveFile(const SaveFile<T>& saveFile, bool durable = false)
    {
        const Encoding encoding = LocalEncoding();
        return SaveEncoded(
            store(), AUTOSAVE_FILENAME, encoding, [&] { return saveFile.ToBytes(encoding, LocalIndented()); }, durable);
    }
    bool DeleteLocalSaveFile() { return store().Delete(AUTOSAVE_FILENAME, LocalEncoding()); }

    LevelStateTable LoadLevelStates() override { return LoadLevelStatesFrom(store()); }
    bool SaveLevelStates(const LevelStateTable& levelStates) override { return SaveLevelStatesTo(store(), levelStates); }
    AverageScoreTable LoadAverageLevelScores() override { return LoadAverageLevelScoresFrom(store()); }
    bool SaveAverageLevelScores(const AverageScoreTable& levelScores) override
    {
        return SaveAverageLevelScoresTo(store(), levelScores);
    }

protected:
    LocalStore store() { return LocalStore(GetSaveLocation()); }
};

// Device copy only.
template <typename T>
class DesktopBackendDebug : public BaseBackend<T> {
public:
    void Load(const std::string& fileName, LoadCallback<T> onLoad) override
    {
        auto file = this->LoadLocalSaveFile();
        if (onLoad) onLoad(file);
    }
    bool Save(const SaveFilePtr<T>& saveFile, const std::string& fileName, bool isMajorSave) override
    {
        return saveFile != nullptr && this->SaveLocalSaveFile(*saveFile, isMajorSave);
    }
    void Delete(const std::string& fileName) override { this->DeleteLocalSaveFile(); }
};

} // namespace spectrel::save
