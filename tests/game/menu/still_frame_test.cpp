// A still game screen in a window stops drawing and even stepping (it sleeps through the frames),
// and draws again on the next touch; headless runs keep drawing every frame, so scripts and
// screenshots see every step.
#include "tests/game/menu/level_play_fixture.h"

namespace {

using levelplay::Json;

class StillFrameTest : public levelplay::LevelPlayFixture {};

int Drawn(const Json& dump) { return dump["framesDrawn"].get<int>(); }
int Unchanged(const Json& dump) { return dump["framesUnchanged"].get<int>(); }
int Slept(const Json& dump) { return dump["framesSlept"].get<int>(); }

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

    // Headless, every one of the same steps is drawn.
    ASSERT_EQ(Play({"wait-ready 60", "frames 30", "dump " + PathFor("headless.json"), "quit"}), 0);
    const Json headless = ReadDump("headless.json");
    EXPECT_EQ(Unchanged(headless), 0);
    EXPECT_EQ(Slept(headless), 0);
    EXPECT_GT(Drawn(headless), 30);
}

} // namespace
