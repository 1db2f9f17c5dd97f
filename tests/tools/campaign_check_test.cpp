/*
 * Tests CheckCampaign and CheckTutorial by damaging good content in one place and looking for the
 * matching complaint. SmallCampaign assembles two generated boards into a campaign that passes,
 * and CycleTutorial makes a start that fits such a board. The table-driven tests hand a fresh copy
 * to a function that breaks it, then search the returned text for a phrase. The undamaged content
 * has tests of its own, so a complaint in a table can be put down to the damage.
 */
#include "tools/content/campaign.h"

#include <gtest/gtest.h>

namespace vantor::content {
namespace {

using spectrel::data::BoardDef;
using spectrel::data::TutorialDef;

// A 4 x 3 square board with the corners locked: one type with 8 movable tiles.
LevelContent SmallLevel(const std::string& id) {
    Rng rng(9);
    LevelContent level;
    level.LevelId = id;
    // Twelve squares at a ratio of 0.75 make the 4 x 3 grid. Locking its four corners leaves 12 -
    // 4 = 8 movable tiles, the count the tutorial orderings below rely on.
    level.Tiles = MakeTiling(Family::Square, 12, 0.75, rng);
    ApplyLocks(level.Tiles, LockPattern::Corners, rng);
    const spectrel::data::Palette palette{{0.9f, 0.3f, 0.2f, 1}, {0.9f, 0.9f, 0.3f, 1}, {0.1f, 0.3f, 0.6f, 1}, {0.3f, 0.8f, 0.8f, 1}};
    level.Board = MakeBoardDef("b_" + id, level.Tiles, palette, 0.05f, false);
    return level;
}

Campaign SmallCampaign() {
    Campaign campaign;
    vantor::data::Cluster cluster;
    cluster.Id = "c1";
    vantor::data::Pack pack;
    pack.Id = "p1";
    pack.ClusterId = "c1";
    for (const char* id : {"p1_1", "p1_2"}) {
        LevelContent level = SmallLevel(id);
        vantor::data::Level record;
        record.Id = id;
        record.BoardAssetName = level.Board.name;
        // Taken from the board itself, so record and board agree until a case changes one of them.
        record.PerfectScore = level.Board.CalculatePerfectScore();
        pack.Levels.push_back(record);
        // Boards go in the same order as the pack's records, so index 1 means p1_2 in both lists;
        // the damaging cases rely on that.
        campaign.Levels.push_back(level);
    }
    cluster.Packs.push_back(pack);
    campaign.Clusters.push_back(cluster);
    return campaign;
}

// A substring in any entry is enough, since one kind of damage may cause several problems.
bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const auto& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

TEST(CheckCampaignTest, ASoundCampaignHasNoProblems) {
    const Campaign campaign = SmallCampaign();
    // The 8 movable tiles share one type, so a single cycle through them takes 8 - 1 = 7 swaps to
    // undo.
    EXPECT_EQ(campaign.Clusters[0].Packs[0].Levels[0].PerfectScore, 7);
    EXPECT_TRUE(CheckCampaign(campaign).empty());
}

TEST(CheckCampaignTest, FindsEachKindOfBadLevel) {
    struct Case {
        const char* Name;
        void (*Break)(Campaign&);
        const char* Expected;
    } cases[] = {
        {"perfect score", [](Campaign& c) { c.Clusters[0].Packs[0].Levels[1].PerfectScore = 3; }, "differs from the board's"},
        {"duplicate level", [](Campaign& c) { c.Clusters[0].Packs[0].Levels[1].Id = "p1_1"; }, "duplicate level p1_1"},
        {"duplicate pack", [](Campaign& c) { c.Clusters[0].Packs.push_back(c.Clusters[0].Packs[0]); }, "duplicate pack p1"},
        {"close colours",
         [](Campaign& c) {
             auto& p = *c.Levels[0].Board.Palette;
             // Four equal corner colours leave no gradient, so tiles of the same shape can't be
             // told apart.
             p.Color2 = p.Color3 = p.Color4 = p.Color1;
         },
         "apart under normal vision"},
        {"bad outline",
         [](Campaign& c) { c.Levels[1].Board.Shapes[0].Vertices = {{0, 0}, {1, 1}, {1, 0}, {0, 1}}; }, "self-intersecting"},
        {"missing board", [](Campaign& c) { c.Levels.pop_back(); }, "p1_2 has no board"},
        {"tutorial does not fit",
         [](Campaign& c) {
             TutorialDef t;
             t.LevelId = "p1_1";
             c.Levels[0].Tutorial = t;
         },
         "tutorial of p1_1"},
        {"sliver",
         [](Campaign& c) {
             // The shape is 0.04 wide and 1 tall, an area of 0.04. It goes into the tiling only;
             // the board definition stays as it was.
             TileShape thin{"thin", {{-0.02, -0.5}, {0.02, -0.5}, {0.02, 0.5}, {-0.02, 0.5}}, 2};
             c.Levels[0].Tiles.Shapes.push_back(thin);
             const int shape = static_cast<int>(c.Levels[0].Tiles.Shapes.size()) - 1;
             c.Levels[0].Tiles.Tiles.push_back({shape, {1, 1}, 0, false});
             c.Levels[0].Tiles.Tiles.push_back({shape, {2, 1}, 0, false});
         },
         "of the median tile"},
        {"hit region off its centre",
         [](Campaign& c) { c.Levels[0].Board.Tiles[6].Pos = c.Levels[0].Board.Tiles[5].Pos; }, "hit region"},
        {"unlocked corner in an early cluster",
         [](Campaign& c) {
             c.Levels[0].ClusterIndex = 1;
             c.Levels[0].Tiles.Tiles[0].Locked = false;
         },
         "has an unlocked corner"},
        {"long tutorial",
         [](Campaign& c) {
             c.Clusters[0].Packs[0].IsTutorial = true;
             // Two levels of 40 swaps give the 80 named in the expected message.
             for (auto& level : c.Clusters[0].Packs[0].Levels) level.PerfectScore = 40;
         },
         "the tutorial cluster takes 80 swaps"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        // Rebuilt for each case, because Break changes the campaign in place and damage would
        // carry over.
        Campaign campaign = SmallCampaign();
        k.Break(campaign);
        const auto problems = CheckCampaign(campaign);
        EXPECT_TRUE(Mentions(problems, k.Expected)) << (problems.empty() ? "no problems" : problems.front());
    }
}

TutorialDef CycleTutorial(const BoardDef& board) {
    TutorialDef t;
    t.LevelId = "x";
    spectrel::data::OrderWrapper order;
    order.ShapeGroup = board.Shapes[0].Type;
    // Following the entries gives 0, 1, 2 and so on to 7 and back to 0: one cycle through all 8
    // places.
    order.Ordering = {1, 2, 3, 4, 5, 6, 7, 0};
    t.TileOrders = {order};
    // Exchanging entries 0 and 7 gives {0, 2, 3, 4, 5, 6, 7, 1}, which puts entry 0 home, so the
    // suggested swap solves a tile.
    t.TutorialTileSwapFirst = {order.ShapeGroup, 0};
    t.TutorialTileSwapSecond = {order.ShapeGroup, 7};
    return t;
}

TEST(CheckTutorialTest, AcceptsOneCycleWithAHelpfulSwap) {
    const LevelContent level = SmallLevel("t");
    EXPECT_EQ(CheckTutorial(CycleTutorial(level.Board), level.Board), "");
}

TEST(CheckTutorialTest, RejectsStartsThatDoNotFitTheBoard) {
    const LevelContent level = SmallLevel("t");
    // Each Break spoils one property of the good cycle. The ordering {1, 0, 3, 2, 5, 4, 7, 6} is a
    // permutation but falls into four pairs, and swapping entries 0 and 3 of the good cycle gives
    // {4, 2, 3, 1, 5, 6, 7, 0}, where no entry is home.
    struct Case {
        const char* Name;
        void (*Break)(TutorialDef&);
        const char* Expected;
    } cases[] = {
        {"too short", [](TutorialDef& t) { t.TileOrders[0].Ordering = {1, 2, 0}; }, "not a permutation"},
        {"repeated place", [](TutorialDef& t) { t.TileOrders[0].Ordering[3] = 1; }, "not a permutation"},
        {"two cycles", [](TutorialDef& t) { t.TileOrders[0].Ordering = {1, 0, 3, 2, 5, 4, 7, 6}; }, "not a single cycle"},
        {"unknown type", [](TutorialDef& t) { t.TileOrders[0].ShapeGroup = "nope"; }, "no tile order"},
        {"index out of range", [](TutorialDef& t) { t.TutorialTileSwapSecond.TileIndex = 8; }, "do not fit"},
        {"useless swap", [](TutorialDef& t) { t.TutorialTileSwapSecond.TileIndex = 3; }, "solves no tile"},
        {"extra order", [](TutorialDef& t) { t.TileOrders.push_back(t.TileOrders[0]); }, "tile orders for 1 movable types"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TutorialDef t = CycleTutorial(level.Board);
        k.Break(t);
        EXPECT_NE(CheckTutorial(t, level.Board).find(k.Expected), std::string::npos) << CheckTutorial(t, level.Board);
    }
}

} // namespace
} // namespace vantor::content
