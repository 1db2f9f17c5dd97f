#include "engine/platform/player_prefs.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Store {
    bool loaded = false;
    std::string folder; // the data folder the values came from
    bool dirty = false;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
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
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string target = path + ".damaged-" + stamp;
    for (int n = 1; fs::exists(target); ++n) target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec)
        Log::Error("PlayerPrefs: \"" + path + "\" is damaged and could not be moved aside (" + ec.message() +
                   "); starting with empty settings");
    else
        Log::Error("PlayerPrefs: \"" + path + "\" is damaged; moved to \"" + target +
                   "\" and starting with empty settings");
}

Store& Loaded()
{
    Store& store = TheStore();
    const std::string& folder = Platform::PersistentDataPath();
    if (store.loaded && store.folder == folder) return store;
    store.loaded = true;
    store.folder = folder;
    store.values = nlohmann::ordered_json::object();
    std::string path = FilePath(folder);
    std::error_code ec;
    if (!fs::exists(path, ec)) return store;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        Log::Error("PlayerPrefs: cannot read \"" + path + "\"");
        return store;
    }
    auto parsed = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        MoveAside(path);
        return store;
    }
    store.values = std::move(parsed);
    return store;
}

const nlohmann::ordered_json* Find(const std::string& key)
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
    Loaded().values = nlohmann::ordered_json::object();
    TheStore().dirty = true;
}

bool PlayerPrefs::Save()
{
    Store& store = Loaded();
    std::string path = FilePath(store.folder);
    std::string temp = path + ".tmp";
    std::string text;
    try {
        text = store.values.dump(2);
    } catch (const nlohmann::json::exception& e) {
        // Strings that are not UTF-8 cannot be written as JSON.
        Log::Error(std::string("PlayerPrefs.Save: cannot encode the settings: ") + e.what());
        return false;
    }
    text += '\n';
    // On disk before the rename, so a crash leaves either the old file or the new one.
    FILE* out = std::fopen(temp.c_str(), "wb");
    bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0 &&
                   fsync(fileno(out)) == 0;
    if (out && std::fclose(out) != 0) written = false;
    if (!written) {
        Log::Error("PlayerPrefs.Save: cannot write \"" + temp + "\"");
        std::remove(temp.c_str());
        return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (!ec) store.dirty = false;
    if (ec) {
        Log::Error("PlayerPrefs.Save: cannot replace \"" + path + "\": " + ec.message());
        std::remove(temp.c_str());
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
