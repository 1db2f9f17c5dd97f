// Runs the real `vantor` executable the way a player or a tool would, and reads what it wrote.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/demo_scene.h"

namespace {

namespace fs = std::filesystem;

// An exit code of -1 means that the program did not end by itself, for example because a signal
// killed it.
struct RunResult {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

class VantorExeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vantor-exe-test-" + std::to_string(getpid()));
        // Clears what an earlier process with the same id may have left behind if it ended before
        // TearDown.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program through the shell and waits for it. env is placed in front of the command,
    // so it can be variable settings or a call of the env tool. args goes in as given, so callers
    // must quote paths themselves. Each run overwrites output.txt, so its text is read back before
    // returning.
    RunResult Run(const std::string& args, const std::string& env = "") const
    {
        std::string out = (dir / "output.txt").string();
        std::string command = env + " '" VANTOR_BIN_DIR "/vantor' " + args + " > '" + out + "' 2>&1";
        int status = std::system(command.c_str());
        RunResult r;
        // std::system returns a wait status, not the exit code, which has to be unpacked from it.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        r.output = s.str();
        return r;
    }

    fs::path dir;
};

// Straight-line distance between two colours with channels from 0 to 1, ignoring alpha. A limit of
// 0.03 allows about 7 steps of 255 in a single channel.
float Distance(const SDL_Color& p, const engine::Color& c)
{
    float dr = p.r / 255.0f - c.r, dg = p.g / 255.0f - c.g, db = p.b / 255.0f - c.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// x and y must lie inside the surface; there is no check. Rows are found through pitch because a
// row may be padded beyond its pixels. Copying just BytesPerPixel bytes into a zeroed value
// handles 3-byte as well as 4-byte pixels on little-endian machines.
SDL_Color PixelAt(SDL_Surface* s, int x, int y)
{
    Uint32 v = 0;
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    std::memcpy(&v, p, s->format->BytesPerPixel);
    SDL_Color c;
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

TEST_F(VantorExeTest, HeadlessDemoScreenshotShowsPolygonsAndText)
{
    std::string shot = (dir / "demo.png").string();
    // Headless runs step 1/60 s by default, so 120 frames are two seconds of the demo. No --size
    // is given, so the image has the default 540 x 960.
    RunResult r = Run("--demo --headless --frames 120 --screenshot '" + shot + "' --data-dir '" + (dir / "data").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, 540);
    EXPECT_EQ(image->h, 960);

    // Every polygon's centre colour is on screen, wherever its tween has moved it.
    for (const auto& polygon : vantor::demo::Polygons) {
        engine::Color centre = vantor::demo::GradientAt(vantor::demo::BoardU(polygon.x), vantor::demo::BoardV(polygon.y));
        // Every second pixel in both directions is looked at, a quarter of the image, so more than
        // 20 hits stand for roughly 80 matching pixels.
        int near = 0;
        for (int y = 0; y < image->h; y += 2)
            for (int x = 0; x < image->w; x += 2) near += Distance(PixelAt(image, x, y), centre) < 0.03f ? 1 : 0;
        EXPECT_GT(near, 20) << polygon.sides << "-sided polygon not found";
    }
    // Text pixels in the title band and in the subtitle band, and only background at the very top.
    auto textPixels = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image->w; ++x) n += Distance(PixelAt(image, x, y), vantor::demo::TextColor) < 0.1f ? 1 : 0;
        return n;
    };
    EXPECT_EQ(textPixels(0, 40), 0);
    EXPECT_GT(textPixels(60, 160), 1500);  // "Vantor"
    EXPECT_GT(textPixels(165, 220), 300);  // "色のパズル"
    EXPECT_LT(Distance(PixelAt(image, 5, 5), vantor::demo::Background), 0.02f);
    // After the load is confirmed there are only EXPECT checks, which do not leave the test, so
    // the surface is freed even when one fails.
    SDL_FreeSurface(image);
}

TEST_F(VantorExeTest, ExitCodesForHelpBadOptionsBadScriptsAndNoDisplay)
{
    RunResult help = Run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--screenshot PATH"), std::string::npos);

    RunResult bad = Run("--headless --colour blue");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("unknown option \"--colour\""), std::string::npos) << bad.output;

    std::string script = (dir / "play.txt").string();
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the program starts. Its third line gives tap one argument too many, hence the ":3: "
    // expected below.
    std::ofstream(script) << "frames 2\n# comment\ntap 10 20 30\n";
    RunResult badScript = Run("--headless --script '" + script + "' --data-dir '" + dir.string() + "'");
    EXPECT_EQ(badScript.exitCode, 2);
    EXPECT_NE(badScript.output.find(script + ":3: "), std::string::npos) << badScript.output;

    // Opening the stream again empties the file, so the bad script is fully replaced.
    std::ofstream(script) << "frames 3\nscreenshot " + (dir / "s.png").string() + "\nquit\n";
    RunResult good = Run("--headless --script '" + script + "' --data-dir '" + dir.string() + "'");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_TRUE(fs::exists(dir / "s.png"));

    // A window with no display to open it on: one clear line pointing at --headless. Both the case where
    // the system's driver fails and the one where SDL falls back to drawing off-screen.
    for (const char* env : {"env -u WAYLAND_DISPLAY DISPLAY= SDL_VIDEODRIVER=x11",
                            "env -u WAYLAND_DISPLAY DISPLAY= SDL_VIDEODRIVER=offscreen"}) {
        RunResult noDisplay = Run("--frames 1 --data-dir '" + dir.string() + "'", env);
        // No display gives exit code 1, apart from the 2 used for bad options and bad scripts, so
        // a calling tool can tell them apart.
        EXPECT_EQ(noDisplay.exitCode, 1) << env;
        EXPECT_NE(noDisplay.output.find("--headless"), std::string::npos) << noDisplay.output;
    }
}

} // namespace
