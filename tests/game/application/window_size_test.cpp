// A real window on a virtual display keeps the size the player gave it: --size, a resize, full screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/game/menu/level_play_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << "x" << s.height; }

// Width and height from a PNG's header; 0 x 0 when the file is missing or not a PNG.
Size PngSize(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
        return {};
    auto be32 = [&](int at) { return int(uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3]); };
    return {be32(16), be32(20)};
}

class WindowSizeTest : public ::testing::Test {
protected:
    // One 1280 x 1024 virtual display for the suite. -displayfd lets the server choose a free display
    // number itself, so test processes running side by side never race for one (as xvfb-run -a can).
    static void SetUpTestSuite()
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (spawned == 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_EQ(spawned, 0) << "Xvfb (package xvfb) cannot be started";
        ASSERT_FALSE(number.empty()) << "Xvfb did not report its display";
        display = ":" + number;
    }
    static void TearDownTestSuite()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        server = 0;
    }

    void SetUp() override
    {
        ASSERT_FALSE(display.empty());
        dir = fs::temp_directory_path() / ("vantor-window-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    void WritePrefs(const nlohmann::json& prefs) const { std::ofstream(dir / "data" / "prefs.json") << prefs.dump(); }
    nlohmann::json ReadPrefs() const
    {
        std::ifstream in(dir / "data" / "prefs.json");
        return nlohmann::json::parse(in, nullptr, false);
    }

    // Starts the game in a window on the virtual display and returns the size of its last frame.
    Size RunWindow(const std::string& args) const
    {
        const fs::path shot = dir / "window.png";
        fs::remove(shot);
        const std::string command = levelplay::LevelPlayFixture::WindowRunEnvironment() + "DISPLAY=" + display +
                                    " '" VANTOR_BIN_DIR "/vantor' --frames 20 --data-dir '" +
                                    (dir / "data").string() + "' --screenshot '" + shot.string() + "' " + args + " > '" +
                                    (dir / "output.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream log(dir / "output.txt");
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << text.str();
        return PngSize(shot);
    }

    static inline pid_t server = 0;
    static inline std::string display;
    fs::path dir;
};

TEST_F(WindowSizeTest, ExplicitSizeWinsOverTheRememberedSizeAndFullScreen)
{
    WritePrefs({{"IsFullScreen", 1}, {"WindowWidth", 700}, {"WindowHeight", 500}});
    EXPECT_EQ(RunWindow("--size 540x960"), (Size{540, 960}));
    EXPECT_EQ(RunWindow("--size 720x540"), (Size{720, 540}));
}

TEST_F(WindowSizeTest, AResizedWindowComesBackAtThatSize)
{
    // First start: nothing remembered yet, so the default portrait size.
    EXPECT_EQ(RunWindow(""), (Size{540, 960}));

    const fs::path script = dir / "resize.txt";
    std::ofstream(script) << "frames 5\nwindow-size 480 800\nframes 5\n";
    EXPECT_EQ(RunWindow("--script '" + script.string() + "'"), (Size{480, 800}));
    EXPECT_EQ(ReadPrefs().value("WindowWidth", 0), 480);
    EXPECT_EQ(ReadPrefs().value("WindowHeight", 0), 800);

    EXPECT_EQ(RunWindow(""), (Size{480, 800}));
}

TEST_F(WindowSizeTest, FullScreenComesBackFullScreenAndDamagedSizesAreIgnored)
{
    WritePrefs({{"IsFullScreen", 1}, {"WindowWidth", 600}, {"WindowHeight", 800}});
    EXPECT_EQ(RunWindow(""), (Size{1280, 1024}));
    // Full screen never overwrites the windowed size it will go back to.
    EXPECT_EQ(ReadPrefs().value("WindowWidth", 0), 600);

    for (const nlohmann::json& damaged : {nlohmann::json{{"WindowWidth", -5}, {"WindowHeight", 800}},
                                          nlohmann::json{{"WindowWidth", 100000}, {"WindowHeight", 100000}},
                                          nlohmann::json{{"WindowWidth", "wide"}, {"WindowHeight", 800}}}) {
        WritePrefs(damaged);
        EXPECT_EQ(RunWindow(""), (Size{540, 960})) << damaged.dump();
    }
}

} // namespace
