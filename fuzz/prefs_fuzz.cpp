// "prefs.json" as the settings store reads it from the data folder: values or an empty store (the
// file kept aside), never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/file_io.h"
#include "engine/platform/platform.h"
#include "engine/platform/player_prefs.h"
#include "fuzz/save_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    savefuzz::Quiet();
    // One private folder for the run, removed when the fuzzer exits.
    static const struct Folder {
        std::string path = (std::filesystem::temp_directory_path() / ("vantor-prefs-fuzz-" + std::to_string(::getpid()))).string();
        Folder() { engine::Platform::SetPersistentDataPath(path); }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } dataFolder;
    const std::string& folder = dataFolder.path;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string error;
    engine::files::WriteFileAtomically(folder + "/" + engine::PlayerPrefs::FileName,
                                       std::string_view(reinterpret_cast<const char*>(data), size), error);
    engine::PlayerPrefs::Reload();
    (void)engine::PlayerPrefs::GetInt("IsFullScreen");
    (void)engine::PlayerPrefs::GetFloat("Volume");
    (void)engine::PlayerPrefs::GetString("StreamingAssetsPath");
    engine::PlayerPrefs::SetInt("IsFullScreen", 1);
    engine::PlayerPrefs::Save();
    return 0;
}
