/*
 * Runs save code against real files in a temporary folder made afresh for each test, by pointing
 * the platform's persistent data path there. SetUp also builds a GameConfig node whose provider
 * returns the fixture's own settings object, so a test can change a setting between two calls.
 * Notices, the test clock, the cloud instances and the platform key are process-wide, so TearDown
 * resets them for the next test. The file helpers reach into the save folder directly, which lets
 * tests plant and inspect bytes without going through the save system.
 */
#pragma once
// A private data folder and a settings record the save code reads, for every save test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/application/cloud_key_value_store.h"
#include "lib/application/platform_key.h"
#include "lib/application/saved_games_service.h"
#include "lib/save/local_store.h"
#include "lib/save/save_file.h"
#include "lib/save/save_notices.h"
#include "lib/settings/game_config.h"
#include "lib/utils/date_time.h"
#include "tests/support/engine_state.h"

namespace savetest {

namespace fs = std::filesystem;

class FixedProvider : public spectrel::settings::IGameSettingsProvider {
public:
    explicit FixedProvider(std::shared_ptr<spectrel::settings::GameSettings> s) : settings(std::move(s)) {}
    // Tests compare this with the GameVersion found in a loaded save file.
    std::string Version() const override { return "1.2.3"; }
    std::shared_ptr<spectrel::settings::GameSettings> GameSettings() const override { return settings; }
    std::shared_ptr<spectrel::settings::GameSettings> settings;
};

// Sets TZ for the life of the object ("CET-1" is one hour east of UTC, no daylight saving).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        // The old value is copied into a string because the pointer from getenv may not outlive
        // the setenv that follows.
        if (const char* old = std::getenv("TZ")) previous = old, hadPrevious = true;
        setenv("TZ", tz, 1);
        // Makes the C library take up the new TZ value; the destructor does the same after
        // restoring it.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (hadPrevious) setenv("TZ", previous.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string previous;
    // Tells a TZ that was set but empty from one that was not set, which must be unset again.
    bool hadPrevious = false;
};

class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override { SetUpWith(std::make_shared<spectrel::settings::GameSettings>()); }

    // Lets a derived fixture start with settings of its own; SetUp passes default ones.
    void SetUpWith(std::shared_ptr<spectrel::settings::GameSettings> s)
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        static int counter = 0;
        // The process id separates concurrent test processes and the counter separates tests
        // within one process.
        root = fs::temp_directory_path() / ("vantor-save-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(root);
        // SaveFiles itself is not created, so a test can tell whether the save code made it.
        fs::create_directories(root / "data");
        engine::Platform::SetPersistentDataPath((root / "data").string());
        spectrel::save::SaveNotices::Clear();
        settings = std::move(s);
        auto* node = engine::Node::Create("GameConfig");
        config = node->AddComponent<spectrel::settings::GameConfigManager>();
        config->GameSettingsProviderAsset = std::make_shared<FixedProvider>(settings);
        spectrel::application::SetActivePlatformKey(spectrel::application::PlatformKey::Unspecified);
        // Tests flip this static flag, so its value is kept here and put back in TearDown.
        developmentBuild = spectrel::save::SaveFileFactory::DevelopmentBuild;
    }

    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Platform::Reset();
        spectrel::save::SaveNotices::Clear();
        spectrel::utils::TestClock::Clear();
        spectrel::application::PlayGamesPlatform::SetInstance(nullptr);
        spectrel::application::CloudKeyValueStore::SetInstance(nullptr);
        spectrel::application::SetActivePlatformKey(spectrel::application::PlatformKey::Unspecified);
        spectrel::save::SaveFileFactory::DevelopmentBuild = developmentBuild;
        engine::Log::SetCapture(false);
        std::error_code ec;
        // A folder whose permissions a test took away could not be emptied. The error code
        // overloads keep a folder that doesn't exist from throwing.
        fs::permissions(SaveDir(), fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }

    fs::path SaveDir() const { return root / "data" / "SaveFiles"; }
    bool SaveFileExists(const std::string& file) const { return fs::exists(SaveDir() / file); }
    std::string ReadSaveFile(const std::string& file) const
    {
        std::string bytes, error;
        // The name is joined as given, so "../../outside.txt" reaches a file directly under root.
        spectrel::save::ReadWholeFile((SaveDir() / file).string(), bytes, error);
        return bytes;
    }
    void WriteSaveFile(const std::string& file, const std::string& bytes) const
    {
        // Before the first save the folder doesn't exist yet.
        fs::create_directories(SaveDir());
        std::string error;
        ASSERT_TRUE(spectrel::save::WriteFileAtomically((SaveDir() / file).string(), bytes, error)) << error;
    }
    // Names in the save folder that start with `prefix`.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code, a missing folder gives an empty list instead of an exception.
        for (const auto& e : fs::directory_iterator(SaveDir(), ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting lets tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    std::shared_ptr<spectrel::settings::GameSettings> settings;
    spectrel::settings::GameConfigManager* config = nullptr;
    bool developmentBuild = false;
};

} // namespace savetest
