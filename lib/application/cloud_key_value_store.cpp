/*
 * Keeps key-value pairs in memory and backs them with one JSON file. Reads and writes of single
 * keys touch only the map. Synchronize does one of two things: it writes the map out when changes
 * are pending, or else compares the file with the map, asks the change handlers whether to accept
 * the differences, and then informs the key handlers.
 */
#include "lib/application/cloud_key_value_store.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "engine/core/log.h"
#include "lib/save/local_store.h"
#include "lib/save/save_codec.h"

namespace spectrel::application {

std::string ToString(CloudChangeReason reason)
{
    switch (reason) {
    case CloudChangeReason::ServerChange: return "ServerChange";
    case CloudChangeReason::InitialSyncChange: return "InitialSyncChange";
    case CloudChangeReason::QuotaViolationChange: return "QuotaViolationChange";
    case CloudChangeReason::AccountChange: return "AccountChange";
    }
    return "Unknown";
}

FileKeyValueStore::FileKeyValueStore(std::string filePath) : path(std::move(filePath)) { readFile(values); }

// Changes the target only when it returns true. A missing file counts as a successful read of an
// empty store.
bool FileKeyValueStore::readFile(std::map<std::string, std::string>& into) const
{
    std::string bytes, error;
    const auto status = save::ReadWholeFile(path, bytes, error);
    if (status == save::ReadStatus::Missing) {
        into.clear();
        return true;
    }
    if (status == save::ReadStatus::Failed) {
        engine::Log::Error("FileKeyValueStore: cannot read " + path + ": " + error);
        return false;
    }
    try {
        const save::Json tree = save::DecodeJson(bytes);
        if (!tree.is_object()) throw save::SaveFormatError("not an object");
        std::map<std::string, std::string> read;
        // Values that are not text are skipped: {"a": "1", "b": 2} loads only a.
        for (auto it = tree.begin(); it != tree.end(); ++it)
            if (it->is_string()) read[it.key()] = it->get<std::string>();
        into = std::move(read);
        return true;
    } catch (const save::SaveFormatError& e) {
        // Moving the damaged file away keeps its content from being replaced by the next write.
        const std::string aside = save::MoveAside(path);
        engine::Log::Error("FileKeyValueStore: cannot parse " + path + " (" + e.what() + "); moved it to " + aside);
        return false;
    }
}

std::optional<std::string> FileKeyValueStore::GetString(const std::string& key) const
{
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void FileKeyValueStore::SetString(const std::string& key, const std::optional<std::string>& value)
{
    if (value) values[key] = *value;
    else values.erase(key);
    // Set even if the value is the same; nothing reaches the disk until Synchronize.
    dirty = true;
}

bool FileKeyValueStore::Synchronize()
{
    const bool initial = firstSync;
    firstSync = false;
    // Pending changes go first, and the call then returns without reading the file. If the write
    // fails, dirty stays set and the next call tries again.
    if (dirty) {
        save::Json tree = save::Json::object();
        for (const auto& [k, v] : values) tree[k] = v;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::string error;
        if (!save::WriteFileAtomically(path, save::EncodeJson(tree), error)) {
            engine::Log::Error("FileKeyValueStore: " + error);
            return false;
        }
        dirty = false;
        return true;
    }
    std::map<std::string, std::string> onDisk;
    if (!readFile(onDisk)) return false;
    std::vector<std::string> changed;
    // The first pass finds new and differing keys, the second finds removed ones. With a=1, b=2 in
    // memory and b=3, c=4 on disk, the result is b, c, a.
    for (const auto& [k, v] : onDisk)
        if (auto it = values.find(k); it == values.end() || it->second != v) changed.push_back(k);
    for (const auto& [k, v] : values)
        if (!onDisk.count(k)) changed.push_back(k);
    if (changed.empty()) return true;
    const auto reason = initial ? CloudChangeReason::InitialSyncChange : CloudChangeReason::ServerChange;
    bool update = changeHandlers.empty();
    // The handler stands left of the ||, so each one runs even after another has accepted; one
    // acceptance is enough, and having no handlers counts as acceptance.
    for (auto& handler : changeHandlers) update = handler(changed, reason) || update;
    if (!update) return true;
    // Replaced before the key handlers run, so GetString gives them the new value, or none for a
    // removed key.
    values = std::move(onDisk);
    for (const auto& key : changed)
        for (auto& [k, handler] : keyHandlers)
            if (k == key) handler(GetString(key));
    return true;
}

} // namespace spectrel::application
