// A still game screen in a window stops drawing and even stepping (it sleeps through the frames),
// and draws again on the next touch; headless runs step every frame, so scripts see every step, and
// rasterise only the frames that changed.
#include "tests/game/menu/level_play_fixture.h"

namespace {

using levelplay::Json;

class StillFrameTest : public levelplay::LevelPlayFixture {};

int Drawn(const Json& dump) { return dump["framesDrawn"].get<int>(); }
int Unchanged(const Json& dump) { return dump["framesUnchanged"].get<int>(); }
int Slept(const Json& dump) { return dump["framesSlept"].get<int>(); }

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST_F(StillFrameTest, AStillBoardInAWindowStopsDrawingUntilATap)
{
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string tile = [&] {
        const Json start = FreshDump("start.json");
        for (const auto& t : start["tiles"])
            if (!t["locked"].get<bool>()) return t["name"].get<std::string>();
        return std::string();
    }();
    ASSERT_FALSE(tile.empty());

    // The music that played before the level fades out over its first eight seconds: a tween
    // that keeps the frames stepping, though it draws nothing.
    const int code = Play({"wait-ready 60", "wait 9", "dump " + PathFor("settled.json"), "frames 180",
                           "dump " + PathFor("still.json"), "tap-tile " + tile, "frames 20",
                           "dump " + PathFor("tapped.json"), "quit"},
                          "540x960", "xvfb-run -a -s '-screen 0 1024x1024x24'");
    ASSERT_EQ(code, 0) << "see " << PathFor("run1.log");
    const Json settled = ReadDump("settled.json"), still = ReadDump("still.json"), tapped = ReadDump("tapped.json");
    // Three seconds of a board nobody touches: not one frame drawn, nor even compared with the
    // one on screen; every one slept through, and the frame count still tells the time.
    EXPECT_EQ(Drawn(still), Drawn(settled));
    EXPECT_EQ(Unchanged(still), Unchanged(settled));
    EXPECT_EQ(Slept(still) - Slept(settled), 180);
    EXPECT_EQ(still["frame"].get<int>() - settled["frame"].get<int>(), 180);
    // The tap selects the tile, which shows: the window steps and draws again.
    EXPECT_GT(Drawn(tapped), Drawn(still));
    EXPECT_LT(Slept(tapped) - Slept(still), 20);

    // Headless, every step runs, the still ones left undrawn; the tap draws again and its picture
    // shows the selected tile.
    ASSERT_EQ(Play({"wait-ready 60", "wait 9", "dump " + PathFor("h_settled.json"), "screenshot " + PathFor("h_settled.bmp"),
                    "frames 30", "dump " + PathFor("h_still.json"), "screenshot " + PathFor("h_still.bmp"),
                    "tap-tile " + tile, "frames 20", "dump " + PathFor("h_tapped.json"),
                    "screenshot " + PathFor("h_tapped.bmp"), "quit"}),
              0);
    const Json hSettled = ReadDump("h_settled.json"), hStill = ReadDump("h_still.json"), hTapped = ReadDump("h_tapped.json");
    EXPECT_EQ(Slept(hTapped), 0);
    EXPECT_EQ(Unchanged(hStill) - Unchanged(hSettled), 30);
    EXPECT_EQ(Drawn(hStill), Drawn(hSettled));
    EXPECT_GT(Drawn(hTapped), Drawn(hStill));
    EXPECT_EQ(Bytes(PathFor("h_still.bmp")), Bytes(PathFor("h_settled.bmp")));
    EXPECT_NE(Bytes(PathFor("h_tapped.bmp")), Bytes(PathFor("h_still.bmp")));
}

} // namespace
