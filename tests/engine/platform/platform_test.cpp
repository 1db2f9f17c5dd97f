/*
 * Checks the platform services against real files and environment variables: the data folder,
 * saved preferences, opening of URLs, locale and screen size. The fixture points the data folder
 * at an empty temporary directory, and most preference tests write, save and reload so that what
 * they read back comes from the file. Log output is captured because several failures show up only
 * as a message. These services are process-wide, so a test that changes a switch TearDown does not
 * cover, such as the write failure or the background writer, has to put it back itself.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/game_loop.h"
#include "engine/core/background_writer.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/screen.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetEchoToStderr(false);
        Log::SetCapture(true);
        Log::ClearCaptured();
        // The process id keeps parallel runs apart. Tests in one process share the name, so the
        // folder is emptied before each of them.
        dir = fs::temp_directory_path() / ("vantor-platform-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Platform::SetPersistentDataPath(dir.string());
        PlayerPrefs::Reload();
    }
    void TearDown() override
    {
        PlayerPrefs::Reload();
        Platform::Reset();
        Screen::Reset();
        Log::SetCapture(false);
        Log::SetEchoToStderr(true);
        // Removed last, after the reset of Platform and Screen.
        fs::remove_all(dir);
    }

    std::string PrefsPath() const { return (dir / PlayerPrefs::FileName).string(); }
    // Reads in binary so that damaged files can be compared byte for byte; a file that can't be
    // opened gives an empty string.
    static std::string ReadFile(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
};

TEST_F(PlatformTest, DataFolderOverrideIsCreated)
{
    fs::path nested = dir / "a" / "b";
    // Both missing levels are created, and the trailing slash is dropped from the reported path.
    Platform::SetPersistentDataPath(nested.string() + "/");
    EXPECT_EQ(Platform::PersistentDataPath(), nested.string());
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_FALSE(Log::CapturedContains("not writable"));
}

TEST_F(PlatformTest, UnwritableDataFolderIsKeptReadOnlyNeverAFolderOfOthers)
{
    // A folder below a plain file can never be created, not even by root.
    std::ofstream(dir / "plain") << "x";
    std::string wanted = (dir / "plain" / "data").string();
    // Clears earlier messages so that the count below covers this one path change: a single
    // message that names the folder.
    Log::ClearCaptured();
    Platform::SetPersistentDataPath(wanted);
    EXPECT_EQ(Platform::PersistentDataPath(), wanted);
    EXPECT_FALSE(Platform::PersistentDataPathWritable());
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_NE(Log::Captured()[0].message.find(wanted), std::string::npos);
    EXPECT_NE(Log::Captured()[0].message.find("not writable"), std::string::npos);
    // Saves keep trying the player's folder and fail there.
    PlayerPrefs::SetInt("IsFullScreen", 1);
    EXPECT_FALSE(PlayerPrefs::Save());

    // A folder that exists but refuses writes stays the data folder too, and is read.
    fs::create_directories(dir / "kept");
    std::ofstream(dir / "kept" / PlayerPrefs::FileName) << R"({"IsFullScreen": 1})";
    // Makes writes fail as on a read-only file system. This works for root too, whom permission
    // bits would not stop.
    files::SetWriteFailure(EROFS);
    Platform::SetPersistentDataPath((dir / "kept").string());
    PlayerPrefs::Reload();
    EXPECT_FALSE(Platform::PersistentDataPathWritable());
    EXPECT_EQ(PlayerPrefs::GetInt("IsFullScreen"), 1);
    // Left set, this would make the saves of later tests fail.
    files::SetWriteFailure(0);
}

TEST_F(PlatformTest, PrefsRoundTripThroughTheFile)
{
    PlayerPrefs::SetInt("IsFullScreen", 1);
    PlayerPrefs::SetFloat("Volume", 0.25f);
    PlayerPrefs::SetFloat("Whole", 2.0f);
    PlayerPrefs::SetString("Name", "色のパズル \"quoted\"");
    PlayerPrefs::SetInt("Gone", 5);
    PlayerPrefs::DeleteKey("Gone");
    ASSERT_TRUE(PlayerPrefs::Save());
    // A finished save leaves no temporary file beside the real one.
    EXPECT_FALSE(fs::exists(PrefsPath() + ".tmp"));

    // Drops the values in memory, so the checks below see what the file holds.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("IsFullScreen"), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Volume"), 0.25f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Whole", -1), 2.0f); // a whole float stays a float
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "色のパズル \"quoted\"");
    EXPECT_FALSE(PlayerPrefs::HasKey("Gone"));
    EXPECT_TRUE(PlayerPrefs::HasKey("Volume"));

    // A key of another type, or an absent one, reads as the default.
    EXPECT_EQ(PlayerPrefs::GetInt("Volume", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("IsFullScreen", "d"), "d");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("IsFullScreen", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("Absent"), 0);
}

TEST_F(PlatformTest, PrefsAreWrittenOnTheSaveThreadAndAFailedWriteLeavesThemUnsaved)
{
    files::BackgroundWriter::SetEnabled(true);
    // Only the difference counts, since earlier writes in this process may already have raised the
    // number.
    const int onFrame = files::WritesOnFrameThread();
    PlayerPrefs::SetInt("IsFullScreen", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    // Save only hands the data to the writer; without waiting here the checks would race with the
    // write.
    files::BackgroundWriter::Flush();
    EXPECT_EQ(files::WritesOnFrameThread(), onFrame);
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("IsFullScreen"), 1);

    // The failure shows once the writer reports back: the settings stay unsaved and the file keeps the old value.
    PlayerPrefs::SetInt("IsFullScreen", 0);
    files::SetWriteFailure(EROFS);
    // The result is not checked, because the write fails later on the writer's side.
    PlayerPrefs::Save();
    files::BackgroundWriter::Flush();
    // Cleared only after the flush; any earlier and the pending write could still succeed.
    files::SetWriteFailure(0);
    files::BackgroundWriter::SetEnabled(false);
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    EXPECT_TRUE(Log::CapturedContains("PlayerPrefs.Save"));
    EXPECT_NE(ReadFile(PrefsPath()).find("\"IsFullScreen\": 1"), std::string::npos);
}

TEST_F(PlatformTest, DamagedPrefsAreMovedAsideNotOverwritten)
{
    // Nesting past the limit counts as damage: read, it would be written back at its depth squared.
    const std::string deep = "{\"IsFullScreen\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
    // The inputs are an unclosed object, valid JSON that is not an object, a file with no bytes,
    // bytes that are not UTF-8, and nesting 5000 levels deep.
    for (const std::string& damaged : {std::string("{\"IsFullScreen\": 1"), std::string("[1, 2]"), std::string(), std::string("\xff\xfe garbage"), deep}) {
        // Starts each round with an empty folder, so exactly one file set aside can be expected.
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(PrefsPath(), std::ios::binary) << damaged;
        // Reload does not read the file yet: the log is cleared after it, and the message about
        // damage comes from the HasKey call that follows.
        PlayerPrefs::Reload();
        Log::ClearCaptured();

        EXPECT_FALSE(PlayerPrefs::HasKey("IsFullScreen"));
        EXPECT_TRUE(Log::CapturedContains("damaged")) << damaged;
        std::vector<fs::path> aside;
        // Matches by prefix, since the end of the file name varies; rfind with position 0 tests
        // only the start.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u) << damaged;
        EXPECT_EQ(ReadFile(aside[0]), damaged);

        // Saving must create a fresh file that loads again and leave the copy set aside untouched.
        PlayerPrefs::SetInt("IsFullScreen", 0);
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("IsFullScreen", 9), 0);
        EXPECT_EQ(ReadFile(aside[0]), damaged);
    }
}

TEST_F(PlatformTest, NestedSettingsAreWrittenBackAtTheirOwnSize)
{
    // Sixty levels stay within the nesting limit and take 120 characters.
    const std::string nested = std::string(60, '[') + std::string(60, ']');
    std::ofstream(PrefsPath()) << "{\"Deep\": " << nested << "}";
    PlayerPrefs::Reload();
    PlayerPrefs::SetInt("IsFullScreen", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string written = ReadFile(PrefsPath());
    EXPECT_NE(written.find(nested), std::string::npos) << written;
    // Allows 64 characters for the key names, the new setting and layout. Indenting the 60 levels
    // line by line would go far beyond these 184.
    EXPECT_LT(written.size(), nested.size() + 64) << written;
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("IsFullScreen"), 1);
}

TEST_F(PlatformTest, PrefsFollowTheDataFolder)
{
    PlayerPrefs::SetString("Where", "first");
    ASSERT_TRUE(PlayerPrefs::Save());
    // No Reload is needed: changing the folder alone makes the preferences come from there, and
    // going back brings the saved value back.
    Platform::SetPersistentDataPath((dir / "other").string());
    EXPECT_FALSE(PlayerPrefs::HasKey("Where"));
    Platform::SetPersistentDataPath(dir.string());
    EXPECT_EQ(PlayerPrefs::GetString("Where"), "first");
}

TEST_F(PlatformTest, OnlyWebAndMailAddressesReachTheBrowser)
{
    std::vector<std::string> opened;
    // Records the address instead of starting a browser. It refers to the local vector, so it must
    // not be called after this test.
    Platform::SetUrlLauncher([&](const std::string& url) { opened.push_back(url); return true; });
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme matches in either case and needs something after it, while a space or newline
    // anywhere refuses the address. Characters such as $ and parentheses in the query do not.
    const Case cases[] = {
        {"https://example.org/privacy?x=1&y=$(reboot)", true},
        {"HTTP://example.org", true},
        {"mailto:help@example.org", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nsecond", false},
        {"", false},
        {"ftp://example.org", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        // A refused address must return false and also never get to the launcher.
        EXPECT_EQ(Platform::OpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    }
}

TEST_F(PlatformTest, SystemLocaleKeepsLanguageAndRegion)
{
    // All four are cleared so that LANG alone decides, whatever the machine has set.
    const char* vars[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* v : vars) {
        const char* value = std::getenv(v);
        saved.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(v);
    }
    struct Case {
        const char* lang;
        const char* expected;
    };
    // The encoding after the dot and the modifier after the @ are cut off, so
    // zh_HK.Big5HKSCS@stroke gives zh_HK. C and POSIX name no language and fall back to en.
    for (const Case& c : {Case{"ja_JP.UTF-8", "ja_JP"}, Case{"pt_BR", "pt_BR"}, Case{"zh_TW.UTF-8", "zh_TW"},
                          Case{"zh_HK.Big5HKSCS@stroke", "zh_HK"}, Case{"zh", "zh"}, Case{"C", "en"}, Case{"POSIX", "en"},
                          Case{"C.UTF-8", "en"}}) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(Platform::SystemLocale(), c.expected) << c.lang;
    }
    for (const auto& [name, value] : saved)
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
}

TEST_F(PlatformTest, SafeAreaIsTheWholeScreenUnlessSet)
{
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, float(Screen::width()), float(Screen::height())));
    // A custom area is returned exactly as given until it is cleared, after which the whole screen
    // counts again.
    Screen::SetCustomSafeArea(Rect(0, 120, 1080, 2160));
    EXPECT_EQ(Screen::safeArea(), Rect(0, 120, 1080, 2160));
    Screen::ClearCustomSafeArea();
    EXPECT_EQ(Screen::safeArea().width, float(Screen::width()));
}

TEST_F(PlatformTest, HeadlessResolutionResizesTheTargetAndTheInputSpace)
{
    GameLoop loop;
    GameLoopConfig config;
    config.headless = true;
    config.width = 400;
    config.height = 600;
    ASSERT_TRUE(loop.Init(config));
    EXPECT_EQ(Screen::width(), 400);
    // Without a window the new size applies at once, and input flips y with the new height: 500 -
    // 0 = 500.
    Screen::SetResolution(300, 500, true);
    EXPECT_EQ(Screen::width(), 300);
    EXPECT_EQ(Screen::height(), 500);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_EQ(Input::FromTopLeft({10, 0}), Vector2(10, 500)); // taps land where the new screenshot shows them
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 300, 500));
    Screen::SetResolution(0, 500, false); // refused
    EXPECT_EQ(Screen::width(), 300);
    loop.Shutdown();
    // This fixture does not reset Time, so a fixed step left by the loop would carry over into
    // later tests.
    Time::fixedStep = 0;
}

} // namespace
} // namespace engine
