// A still game screen in a window stops drawing, and draws again on the next touch; headless runs
// keep drawing every frame, so scripts and screenshots see every step.
#include "tests/game/menu/level_play_fixture.h"

namespace {

using levelplay::Json;

class StillFrameTest : public levelplay::LevelPlayFixture {};

int Drawn(const Json& dump) { return dump["framesDrawn"].get<int>(); }
int Unchanged(const Json& dump) { return dump["framesUnchanged"].get<int>(); }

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

    const int code = Play({"wait-ready 60", "frames 30", "dump " + PathFor("settled.json"), "frames 180",
                           "dump " + PathFor("still.json"), "tap-tile " + tile, "frames 20",
                           "dump " + PathFor("tapped.json"), "quit"},
                          "540x960", "xvfb-run -a -s '-screen 0 1024x1024x24'");
    ASSERT_EQ(code, 0) << "see " << PathFor("run1.log");
    const Json settled = ReadDump("settled.json"), still = ReadDump("still.json"), tapped = ReadDump("tapped.json");
    // Three seconds of a board nobody touches: not one frame drawn, every step counted as unchanged.
    EXPECT_EQ(Drawn(still), Drawn(settled));
    EXPECT_EQ(Unchanged(still) - Unchanged(settled), 180);
    // The tap selects the tile, which shows: the window draws again.
    EXPECT_GT(Drawn(tapped), Drawn(still));

    // Headless, every one of the same steps is drawn.
    ASSERT_EQ(Play({"wait-ready 60", "frames 30", "dump " + PathFor("headless.json"), "quit"}), 0);
    const Json headless = ReadDump("headless.json");
    EXPECT_EQ(Unchanged(headless), 0);
    EXPECT_GT(Drawn(headless), 30);
}

} // namespace
