// Whole levels played through the real game, headless, the way a player plays them.
#include "tests/game/menu/level_play_fixture.h"

namespace {

using levelplay::HomeCount;
using levelplay::Json;
using levelplay::SolvingSwaps;
using levelplay::TileNamed;

// These tests judge the game from outside: a script is played by a run of the game, and only its
// exit code and the JSON it dumps are checked.
class LevelPlayTest : public levelplay::LevelPlayFixture {};

TEST_F(LevelPlayTest, TapAndDragSwapTilesAndAKilledRunResumesWhereItStopped)
{
    // The swaps are worked out from this dump but played in a later run, so that run has to take
    // up the very arrangement shown here.
    const Json start = FreshDump("start.json");
    EXPECT_EQ(start["screen"], "GameScreen");
    EXPECT_EQ(start["level"], levelId);
    EXPECT_EQ(start["moves"], 0);
    const auto swaps = SolvingSwaps(start);
    ASSERT_EQ(int(swaps.size()), start["perfect"].get<int>()) << "the shuffle needs exactly the perfect score";
    // Two swaps are played below, so at least one must be left over; otherwise the level would be
    // solved and the kill would not fall in the middle of play.
    ASSERT_GE(swaps.size(), 3u);

    // One drag and drop, then one tap to select and a tap to swap; the process is then killed.
    const int code = Play({"wait-ready 60", "drag-tile " + swaps[0].from + " " + swaps[0].to + " 0.3", "wait-ready 10",
                           "tap-tile " + swaps[1].from, "frames 3", "tap-tile " + swaps[1].to, "wait-ready 10",
                           "dump " + PathFor("played.json"), "crash"});
    // 137 is 128 + 9, the usual code for a process ended by SIGKILL, which tells the kill apart
    // from a normal quit and from a failed script line.
    EXPECT_EQ(code, 137);
    const Json played = ReadDump("played.json");
    EXPECT_EQ(played["moves"], 2);
    EXPECT_EQ(played["levelState"]["Moves"], 2);
    // Only the from tile of each swap is sure to land in its solved place; the tile it displaces
    // may still need another swap.
    for (const auto* name : {&swaps[0].from, &swaps[1].from}) {
        const Json* tile = TileNamed(played, *name);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ((*tile)["currentIndex"], (*tile)["solvedIndex"]) << *name << " did not go home";
    }
    // The gain can exceed two: when two tiles stand in each other's places, one swap sends both
    // home.
    EXPECT_GE(HomeCount(played), HomeCount(start) + 2);

    // A new process on the same data folder shows the same arrangement and count, without a shuffle.
    const Json resumed = FreshDump("resumed.json");
    EXPECT_EQ(resumed["screen"], "GameScreen");
    EXPECT_EQ(resumed["moves"], 2);
    EXPECT_EQ(resumed["levelState"], played["levelState"]);
    for (const auto& tile : played["tiles"]) {
        if (tile["locked"].get<bool>()) continue; // locked tiles keep their shape's name (not unique) and never move
        // Tiles are matched by name, so the check does not depend on both dumps listing them in
        // the same order.
        const Json* again = TileNamed(resumed, tile["name"]);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ((*again)["currentIndex"], tile["currentIndex"]);
        EXPECT_NEAR((*again)["x"].get<float>(), tile["x"].get<float>(), 1.0f);
        EXPECT_NEAR((*again)["y"].get<float>(), tile["y"].get<float>(), 1.0f);
    }
}

TEST_F(LevelPlayTest, AHintCostsThreeMovesAndPutsOneTileHome)
{
    const Json before = FreshDump("before.json");
    EXPECT_EQ(Play({"wait-ready 60", "tap-button MenuButton", "wait 0.5", "expect-screen GameMenuPopup",
                    "tap-button HintButton", "wait 0.5", "expect-screen GenericPopup", "tap-button ConfirmButton",
                    "wait 1", "wait-ready 30", "dump " + PathFor("after.json")}),
              0);
    const Json after = ReadDump("after.json");
    // Both popups must have closed again by now, the game menu as well as the confirmation.
    EXPECT_EQ(after["screen"], "GameScreen");
    // The script moves no tile itself, so the whole count comes from the hint.
    EXPECT_EQ(after["moves"], 3);
    // At least one, not exactly one, because the tile pushed aside may happen to land in its own
    // place too.
    EXPECT_GE(HomeCount(after), HomeCount(before) + 1);
}

TEST_F(LevelPlayTest, ARestartReturnsTheMovesToZeroAndReshuffles)
{
    const Json start = FreshDump("start.json");
    const auto swaps = SolvingSwaps(start);
    // One solving swap is played before the restart, so that there is a move to clear.
    ASSERT_FALSE(swaps.empty());
    EXPECT_EQ(Play({"wait-ready 60", "drag-tile " + swaps[0].from + " " + swaps[0].to + " 0.3", "wait-ready 10",
                    "tap-button MenuButton", "wait 0.5", "tap-button RestartButton", "wait 0.5",
                    "expect-screen GenericPopup", "tap-button ConfirmButton", "wait 1", "wait-ready 60",
                    "dump " + PathFor("restarted.json")}),
              0);
    const Json restarted = ReadDump("restarted.json");
    EXPECT_EQ(restarted["moves"], 0);
    EXPECT_EQ(restarted["levelState"]["Moves"], 0);
    // This is what shows a new shuffle. Had the restart only cleared the count, the swap already
    // played would leave one swap fewer than an unchanged perfect score.
    EXPECT_EQ(int(SolvingSwaps(restarted).size()), restarted["perfect"].get<int>());

    // The restarted state is what was saved.
    const Json resumed = FreshDump("resumed.json");
    EXPECT_EQ(resumed["levelState"], restarted["levelState"]);
}

TEST_F(LevelPlayTest, APerfectFirstSolveWinsOneXpAndAReplayWinsNone)
{
    // The second round depends on the first: it plays the same level on the same saved data, now
    // with the level already solved.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first solve" : "replay");
        const std::string tag = std::to_string(round);
        const Json start = FreshDump("start" + tag + ".json");
        EXPECT_EQ(start["moves"], 0) << "a solved level starts again from a new shuffle";
        auto script = DragLines(SolvingSwaps(start));
        script.insert(script.begin(), "wait-ready 60");
        for (const std::string line : {"wait-screen LevelCompleteScreen 30", "wait 0.5", "expect-screen LevelCompleteScreen"})
            script.push_back(line);
        script.push_back("dump " + PathFor("complete" + tag + ".json"));
        ASSERT_EQ(Play(script), 0);

        const Json complete = ReadDump("complete" + tag + ".json");
        EXPECT_EQ(complete["moves"], start["perfect"]);
        const Json& shown = complete["levelComplete"];
        EXPECT_EQ(shown["outcome"], 3); // Perfect
        EXPECT_TRUE(shown["perfect"].get<bool>());
        // rfind with start position 0 can match only at the beginning, so a result of 0 means the
        // text starts with this prefix.
        EXPECT_EQ(shown["compliment"].get<std::string>().rfind("compliment_great_", 0), 0u);
        // The first round goes from 0 XP to 1, the second starts at 1 and adds nothing, so the
        // total is 1 after both.
        EXPECT_EQ(shown["xpWon"], round == 0 ? 1 : 0);
        EXPECT_EQ(shown["previousXp"], round);
        EXPECT_EQ(complete["xp"], 1);
    }
}

TEST_F(LevelPlayTest, ScriptFailuresEndWithTheirOwnExitCodes)
{
    struct Case {
        std::vector<std::string> script;
        int code;
    };
    // The second case is the counterpart of the first: the same command passes with 0 on the right
    // screen, so the 3 comes from the unmet expectation. A tile or button that can't be found
    // gives 1.
    const Case cases[] = {
        {{"wait-ready 60", "expect-screen LevelCompleteScreen"}, 3},
        {{"wait-ready 60", "expect-screen GameScreen"}, 0},
        {{"wait-ready 60", "tap-tile no_such_tile"}, 1},
        {{"wait-ready 60", "tap-button NoSuchButton"}, 1},
        {{"dump"}, 2}, // a missing argument is refused before anything runs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.back());
        EXPECT_EQ(Play(c.script), c.code);
    }
}

} // namespace
