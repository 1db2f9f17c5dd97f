#pragma once
// The key-value settings store: typed values kept in "prefs.json" in the data folder.
#include <cstddef>
#include <string>

namespace engine {

class PlayerPrefs {
public:
    static constexpr const char* FileName = "prefs.json";
    // A larger file is not read (the settings start empty and the file is kept aside).
    static constexpr size_t MaxFileBytes = size_t(4) << 20;

    // A key holding another type reads as the default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the store atomically (a temporary file in the same folder, then a rename), on the
    // background writer when it runs (BackgroundWriter::Flush waits for it). Changes are also written
    // when the application quits. False (logged) on a failure known at once; a failure on the
    // writer is logged there and leaves HasUnsavedChanges true.
    static bool Save();
    static bool HasUnsavedChanges();

    // Drops what is in memory; the next access reads the file of the current data folder again.
    static void Reload();
};

} // namespace engine
