/*
 * Chooses the encoding and folder of the local saves, and moves the level-state and average-score
 * tables between memory and a LocalStore. Loading passes the store a callback that turns the
 * decoded tree into a table; saving builds all the bytes in SaveEncoded before the store is
 * touched. Config choices are looked up at each call.
 */
#include "lib/save/save_backend.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "lib/application/platform_key.h"
#include "lib/settings/game_config.h"

namespace spectrel::save {

Encoding LocalEncoding()
{
    // The encoding also picks the extension: a file saved as .bin with UseBson on is not found
    // once the setting is off, when .dat is looked for.
    return settings::GameConfigManager::CurrentOrDefault()->UseBson ? Encoding::Bson : Encoding::Json;
}

bool LocalIndented() { return application::ActivePlatformKey() == application::PlatformKey::Editor; }

bool CloudSaveEnabled() { return settings::GameConfigManager::CurrentOrDefault()->UseCloudSave; }

// Empty without a data folder: the store then reads and writes nothing (never a folder relative to
// wherever the game was started).
std::string DefaultSaveLocation()
{
    const std::string& data = engine::Platform::PersistentDataPath();
    return data.empty() ? std::string() : engine::Platform::Combine(data, "SaveFiles");
}

LevelStateTable LoadLevelStatesFrom(const LocalStore& store)
{
    LevelStateTable table;
    // A tree that does not fit throws before the assignment, so the table stays empty, just as for
    // a missing file.
    store.Load(LEVEL_STATES_FILENAME, LocalEncoding(), [&](const Json& tree) { table = LevelStateTableFromTree(tree); });
    return table;
}

bool SaveEncoded(const LocalStore& store, const char* name, Encoding encoding, const std::function<std::string()>& encode,
                 bool durable)
{
    std::string bytes;
    try {
        bytes = encode();
    } catch (const SaveFormatError& e) {
        engine::Log::Error(std::string("SaveSystem: cannot encode \"") + name + "\": " + e.what() + "; the previous file is kept");
        return false;
    }
    return store.Save(name, encoding, bytes, durable);
}

bool SaveLevelStatesTo(const LocalStore& store, const LevelStateTable& levelStates)
{
    // Read once, so the bytes and the file extension agree.
    const Encoding encoding = LocalEncoding();
    return SaveEncoded(store, LEVEL_STATES_FILENAME, encoding,
                       [&] { return LevelStateTableToBytes(levelStates, encoding, LocalIndented()); });
}

AverageScoreTable LoadAverageLevelScoresFrom(const LocalStore& store)
{
    AverageScoreTable table;
    store.Load(LEVEL_SCORES_FILENAME, Encoding::Json, [&](const Json& tree) { table = AverageScoreTableFromTree(tree); });
    return table;
}

bool SaveAverageLevelScoresTo(const LocalStore& store, const AverageScoreTable& levelScores)
{
    // JSON whatever UseBson says; the load must name the same encoding.
    return SaveEncoded(store, LEVEL_SCORES_FILENAME, Encoding::Json,
                       [&] { return AverageScoreTableToBytes(levelScores, LocalIndented()); });
}

} // namespace spectrel::save
