#include "lib/game/board_transitioner.h"

#include <gtest/gtest.h>

#include "tests/lib/game/board_fixture.h"

using namespace boardtest;

namespace {

struct Runner : engine::Component {};

} // namespace

class BoardTransitionerTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        Node* screen = Node::Create("GameScreen");
        transitioner = screen->AddComponent<BoardTransitioner>();
        runner = screen->AddComponent<Runner>();
    }

    // Runs the routine and records, per tile, the first time its scale left `from`.
    std::map<BoardTile*, float> StartTimes(engine::Routine routine, const std::vector<BoardTile*>& tiles, float from,
                                           bool* done, float seconds)
    {
        runner->StartRoutine(std::move(routine));
        std::map<BoardTile*, float> starts;
        float t = 0;
        const float dt = 0.01f;
        for (; t < seconds; t += dt) {
            Frame(dt);
            for (BoardTile* tile : tiles)
                if (!starts.count(tile) && std::fabs(tile->node()->localScale().x - from) > 1e-6f) starts[tile] = t;
        }
        (void)done;
        return starts;
    }

    BoardTransitioner* transitioner = nullptr;
    Runner* runner = nullptr;
};

TEST_F(BoardTransitionerTest, OneTypeSweepsFromTheTopLeft)
{
    Board* board = BuildGrid(3, 3);
    std::vector<BoardTile*> tiles = board->ActiveBoardTiles();
    BoardTransitioner::ShrinkTiles(tiles);
    bool done = false;
    auto routine = [](BoardTransitioner* t, std::vector<BoardTile*> tiles, bool* flag) -> engine::Routine {
        co_await t->TransitionTilesIn(tiles, 1);
        *flag = true;
    };
    auto starts = StartTimes(routine(transitioner, tiles, &done), tiles, 0, &done, 2.5f);
    ASSERT_EQ(starts.size(), tiles.size());
    // Key -x + y: the top-left tile (0, 2) first, the bottom-right tile (2, 0) last, 1/9 s apart.
    BoardTile* topLeft = tiles[6];
    BoardTile* bottomRight = tiles[2];
    for (BoardTile* tile : tiles) {
        EXPECT_LE(starts[topLeft], starts[tile]);
        EXPECT_GE(starts[bottomRight], starts[tile]);
    }
    EXPECT_NEAR(starts[bottomRight] - starts[topLeft], 8.0f / 9, 0.02f);
    // Equal keys keep list order: (0,0) comes before (1,1) before (2,2).
    EXPECT_LT(starts[tiles[0]], starts[tiles[4]]);
    EXPECT_LT(starts[tiles[4]], starts[tiles[8]]);
    EXPECT_TRUE(done);
    for (BoardTile* tile : tiles) EXPECT_NEAR(tile->node()->localScale().x, BoardTile::DefaultScale, 1e-5f);
}

TEST_F(BoardTransitionerTest, SecondTypeSweepsBackStartingHalfTheGroupDelayLater)
{
    // Types alternate by column; the first type seen is "A".
    Board* board = BuildGrid(4, 1, [](int c, int) {
        TileCell s;
        s.type = c % 2 ? "B" : "A";
        return s;
    });
    std::vector<BoardTile*> tiles = board->ActiveBoardTiles();
    bool done = false;
    auto routine = [](BoardTransitioner* t, std::vector<BoardTile*> tiles, bool* flag) -> engine::Routine {
        co_await t->TransitionTilesOut(tiles, 1);
        *flag = true;
    };
    auto starts = StartTimes(routine(transitioner, tiles, &done), tiles, BoardTile::DefaultScale, &done, 3.5f);
    ASSERT_EQ(starts.size(), 4u);
    BoardTile *a0 = tiles[0], *b1 = tiles[1], *a2 = tiles[2], *b3 = tiles[3];
    // A sweeps towards +x... key -x + y: the leftmost first. B sweeps the other way: the rightmost first.
    EXPECT_NEAR(starts[a2] - starts[a0], 0.5f, 0.02f); // 1 s spread over two tiles
    EXPECT_NEAR(starts[b3] - starts[a0], 0.75f, 0.02f); // group 1 of 2 starts 1.5 / 2 later
    EXPECT_NEAR(starts[b1] - starts[b3], 0.5f, 0.02f);
    EXPECT_TRUE(done);
    for (BoardTile* tile : tiles) EXPECT_NEAR(tile->node()->localScale().x, 0, 1e-5f);
}

TEST_F(BoardTransitionerTest, OutThenInRestoresNormalSize)
{
    Board* board = BuildGrid(2, 2);
    std::vector<BoardTile*> tiles = board->ActiveBoardTiles();
    auto routine = [](BoardTransitioner* t, std::vector<BoardTile*> tiles) -> engine::Routine {
        co_await t->TransitionTilesOut(tiles, 0.5f);
        for (BoardTile* tile : tiles) EXPECT_NEAR(tile->node()->localScale().x, 0, 1e-5f);
        co_await t->TransitionTilesIn(tiles, 0.5f);
    };
    runner->StartRoutine(routine(transitioner, tiles));
    RunFor(3);
    for (BoardTile* tile : tiles) EXPECT_EQ(tile->node()->localScale(), Vector3::one() * BoardTile::DefaultScale);
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 0);
}

TEST_F(BoardTransitionerTest, InterruptingRewindsToTheScaleBeforeTheFlyOut)
{
    Board* board = BuildGrid(3, 1);
    std::vector<BoardTile*> tiles = board->ActiveBoardTiles();
    runner->StartRoutine(transitioner->TransitionTilesOut(tiles, 1));
    RunFor(0.8f);
    ASSERT_LT(tiles[0]->node()->localScale().x, 0.5f); // the first tile is well on its way out

    // A fly-in now first puts every tile back where the fly-out started.
    for (BoardTile* tile : tiles) tile->node()->SetLocalScale(Vector3::one() * 0.2f); // not what the rewind restores
    runner->StartRoutine(transitioner->TransitionTilesIn(tiles, 1));
    Frame(0.01f);
    // Every tile had started flying out, so every tile is back at normal size, and the fly-in keeps it there.
    for (BoardTile* tile : tiles) EXPECT_NEAR(tile->node()->localScale().x, BoardTile::DefaultScale, 1e-5f);
    RunFor(3);
    for (BoardTile* tile : tiles) EXPECT_NEAR(tile->node()->localScale().x, BoardTile::DefaultScale, 1e-5f);
}

TEST_F(BoardTransitionerTest, KillAllTweensStopsTheWave)
{
    Board* board = BuildGrid(2, 1);
    std::vector<BoardTile*> tiles = board->ActiveBoardTiles();
    runner->StartRoutine(transitioner->TransitionTilesOut(tiles, 1));
    RunFor(0.5f);
    transitioner->KillAllTweens();
    EXPECT_FALSE(transitioner->CurrentSequence().has_value());
    for (BoardTile* tile : tiles) EXPECT_NEAR(tile->node()->localScale().x, BoardTile::DefaultScale, 1e-5f);
    RunFor(2);
    for (BoardTile* tile : tiles) EXPECT_NEAR(tile->node()->localScale().x, BoardTile::DefaultScale, 1e-5f);
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 0); // the waiting routine ended too
}

TEST_F(BoardTransitionerTest, BurstsComeInFives)
{
    Board* board = BuildGrid(12, 1);
    std::vector<BoardTile*> tiles = board->ActiveBoardTiles();
    bool done = false;
    auto routine = [](BoardTransitioner* t, std::vector<BoardTile*> tiles, bool* flag) -> engine::Routine {
        co_await t->TransitionTilesOutBursts(tiles, 10);
        *flag = true;
    };
    auto starts = StartTimes(routine(transitioner, tiles, &done), tiles, BoardTile::DefaultScale, &done, 6);
    ASSERT_EQ(starts.size(), 12u);
    // Largest x + y first: the rightmost tile leads. Gaps of 0.05 s (x10) inside a burst, 0.5 s between bursts.
    EXPECT_NEAR(starts[tiles[10]] - starts[tiles[11]], 0.05f, 0.015f);
    EXPECT_NEAR(starts[tiles[6]] - starts[tiles[7]], 0.5f, 0.015f); // 5th to 6th tile
    EXPECT_NEAR(starts[tiles[1]] - starts[tiles[2]], 0.5f, 0.015f); // 10th to 11th tile
    EXPECT_TRUE(done);
}
