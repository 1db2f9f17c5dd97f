#include "engine/platform/player_prefs.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/background_writer.h"
#include "engine/core/log.h"
#include "engine/core/file_io.h"
#include "engine/core/json_depth.h"
#include "engine/platform/platform.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// A sorted map: reading is O(n log n) in the number of keys, whatever a damaged file holds.
using Values = nlohmann::json;

struct Store {
    bool loaded = false;
    std::string folder; // the data folder the values came from
    bool dirty = false;
    bool refused = false; // the file is a link: it is neither read nor replaced
    Values values = Values::object();
};

Store& TheStore()
{
    static Store store;
    return store;
}

std::string FilePath(const std::string& folder)
{
    return Platform::Combine(folder, PlayerPrefs::FileName);
}

// Keeps a file that could not be read under a dated name, so it is never overwritten.
void MoveAside(const std::string& path)
{
    const std::string target = files::MoveAside(path);
    if (target.empty())
        Log::Error("PlayerPrefs: \"" + path + "\" is damaged and could not be moved aside; starting with empty settings");
    else
        Log::Error("PlayerPrefs: \"" + path + "\" is damaged; moved to \"" + target + "\" and starting with empty settings");
}

Store& Loaded()
{
    Store& store = TheStore();
    const std::string& folder = Platform::PersistentDataPath();
    if (store.loaded && store.folder == folder) return store;
    store.loaded = true;
    store.folder = folder;
    store.values = Values::object();
    if (folder.empty()) {
        store.refused = true; // no data folder: nothing to read, nowhere to write
        return store;
    }
    std::string path = FilePath(folder);
    files::RemoveStaleTemporaries(path);
    std::string text, error;
    switch (files::ReadWholeFile(path, text, error, PlayerPrefs::MaxFileBytes)) {
    case files::ReadStatus::Missing: return store;
    case files::ReadStatus::Failed:
        Log::Error("PlayerPrefs: cannot read \"" + path + "\" (" + error + ")");
        if (files::IsSymbolicLink(path)) store.refused = true; // never written through
        else MoveAside(path);
        return store;
    case files::ReadStatus::Ok: break;
    }
    // Settings are flat: nesting past the limit is hostile (writing it back indented would grow as
    // its depth squared), so such a file is kept aside like a damaged one.
    if (JsonNestingDepth(text) > MaxJsonDepth) {
        Log::Error("PlayerPrefs: \"" + path + "\" is nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
        MoveAside(path);
        return store;
    }
    auto parsed = Values::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        MoveAside(path);
        return store;
    }
    store.values = std::move(parsed);
    return store;
}

const Values* Find(const std::string& key)
{
    Store& store = Loaded();
    auto it = store.values.find(key);
    return it == store.values.end() ? nullptr : &*it;
}

} // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    const auto* v = Find(key);
    if (!v || !v->is_number_integer()) return defaultValue;
    return v->get<int>();
}

void PlayerPrefs::SetInt(const std::string& key, int value)
{
    Loaded().values[key] = value;
    TheStore().dirty = true;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    const auto* v = Find(key);
    if (!v || !v->is_number_float()) return defaultValue;
    return v->get<float>();
}

void PlayerPrefs::SetFloat(const std::string& key, float value)
{
    // Stored as a double so the text always reads back as a float, never as an int.
    Loaded().values[key] = double(value);
    TheStore().dirty = true;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    const auto* v = Find(key);
    if (!v || !v->is_string()) return defaultValue;
    return v->get<std::string>();
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    Loaded().values[key] = value;
    TheStore().dirty = true;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    return Find(key) != nullptr;
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    Loaded().values.erase(key);
    TheStore().dirty = true;
}

void PlayerPrefs::DeleteAll()
{
    Loaded().values = Values::object();
    TheStore().dirty = true;
}

bool PlayerPrefs::Save()
{
    Store& store = Loaded();
    std::string path = FilePath(store.folder);
    if (store.refused) {
        Log::Error(store.folder.empty() ? std::string("PlayerPrefs.Save: there is no data folder; the settings are not kept")
                                        : "PlayerPrefs.Save: \"" + path + "\" is a symbolic link; the settings are not written through it");
        return false;
    }
    // One key a line, each value compact: the file stays the size of its values, however they nest.
    std::string text;
    try {
        text = "{";
        const char* separator = "\n";
        for (auto it = store.values.begin(); it != store.values.end(); ++it) {
            text += separator;
            text += "  " + Values(it.key()).dump() + ": " + it.value().dump();
            separator = ",\n";
        }
        text += store.values.empty() ? "}" : "\n}";
    } catch (const nlohmann::json::exception& e) {
        // Strings that are not UTF-8 cannot be written as JSON.
        Log::Error(std::string("PlayerPrefs.Save: cannot encode the settings: ") + e.what());
        return false;
    }
    text += '\n';
    store.dirty = false;
    // With the save thread running the file goes out there, after the saves asked for before it; a
    // write that fails marks the settings unsaved again, so quitting tries once more.
    if (files::BackgroundWriter::Enabled()) {
        auto failed = std::make_shared<std::string>();
        files::BackgroundWriter::Post(
            [path, text = std::move(text), failed] {
                std::string error;
                if (!files::WriteFileAtomically(path, text, error, true)) *failed = error.empty() ? "cannot write" : error;
            },
            [failed] {
                if (failed->empty()) return;
                Log::Error("PlayerPrefs.Save: " + *failed);
                TheStore().dirty = true;
            });
        return true;
    }
    std::string error;
    if (!files::WriteFileAtomically(path, text, error, true)) {
        Log::Error("PlayerPrefs.Save: " + error);
        store.dirty = true;
        return false;
    }
    return true;
}

bool PlayerPrefs::HasUnsavedChanges()
{
    return TheStore().dirty;
}

void PlayerPrefs::Reload()
{
    TheStore() = Store{};
}

} // namespace engine
