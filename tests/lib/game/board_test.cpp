/*
 * Tests how a board arranges, swaps, hints at and paints its tiles. A LevelState holds one list
 * per tile type, in which entry k is the place that movable tile k occupies; the tests make such
 * lists by shuffle, tutorial or hand, apply them to a grid and check tiles, places and colliders
 * against one another. Colliders belong to places, so a swap relinks them instead of moving them.
 * SwapTiles changes positions, rotations and links, while RecordSwap updates the indices and the
 * state's lists. The last test runs the whole loop from shuffle through hints to the solved board.
 */
#include "lib/game/board.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "lib/data/board_def.h"
#include "lib/data/tutorial_def.h"
#include "lib/game/board_tile_animation.h"
#include "tests/lib/game/board_fixture.h"

using namespace boardtest;
using engine::Quaternion;
using spectrel::session::LevelState;

namespace {

// Swaps a simple solver needs: put the tile that belongs in place k there, for k = 0, 1, ...
int SolverSwaps(std::vector<int32_t> list)
{
    // Each swap settles place k for good, so a cycle of m entries costs m - 1 swaps. For {1, 2,
    // 0}: k = 0 gives {0, 2, 1} and k = 1 gives {0, 1, 2}, two swaps in all.
    int swaps = 0;
    for (size_t k = 0; k < list.size(); ++k)
        while (list[k] != int32_t(k)) {
            // The search has no end check: the list must hold every value from 0 to size - 1, or
            // it runs past the end.
            size_t j = 0;
            while (list[j] != int32_t(k)) ++j; // the tile now at place k
            std::swap(list[k], list[j]);
            ++swaps;
        }
    return swaps;
}

// Follows each unseen entry until it meets a seen one. {1, 0, 2} gives 2: entries 0 and 1 form one
// cycle, and entry 2, which points to itself, is another.
int CycleCount(const std::vector<int32_t>& list)
{
    std::vector<bool> seen(list.size(), false);
    int cycles = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        if (seen[k]) continue;
        ++cycles;
        for (size_t j = k; !seen[j]; j = size_t(list[j])) seen[j] = true;
    }
    return cycles;
}

// The same exchange the game flow makes after a swap: list entries at the solved indices, and current indices.
void RecordSwap(LevelState& state, BoardTile* a, BoardTile* b)
{
    // Only the list of a's type is touched, so both tiles must be of the same type. From the
    // solved {0, 1, 2}, swapping tiles 0 and 2 gives {2, 1, 0}.
    auto& list = state.TileStates[a->TileType];
    std::swap(list[a->SolvedPositionIndex], list[b->SolvedPositionIndex]);
    std::swap(a->CurrentPositionIndex, b->CurrentPositionIndex);
}

} // namespace

class BoardTest : public BoardFixture {};

// A single cycle leaves no tile at home and needs n - 1 swaps, the most that a list of n can need.
TEST_F(BoardTest, ShuffleIsOneCyclePerTypeAndNeedsPerfectScoreSwaps)
{
    for (int n = 2; n <= 50; ++n) {
        Board* board = BuildGrid(n, 1);
        for (uint32_t seed = 0; seed < 60; ++seed) {
            engine::Random::InitState(seed * 7919u + uint32_t(n));
            LevelState state = board->CreateShuffledState();
            const std::vector<int32_t>& list = state.TileStates.at("A");
            ASSERT_EQ(list.size(), size_t(n));
            // A duplicate has to stop the test here: it means that another value is missing, and
            // SolverSwaps would look for that one past the end of the list.
            ASSERT_EQ(std::set<int32_t>(list.begin(), list.end()).size(), size_t(n)) << "not a permutation";
            ASSERT_EQ(CycleCount(list), 1) << "n=" << n << " seed=" << seed;
            ASSERT_EQ(SolverSwaps(list), n - 1);
            EXPECT_EQ(state.Moves, 0);
        }
        Node::DestroyImmediate(board->ParentContainer);
    }
}

TEST_F(BoardTest, ShuffleOfSmallTypes)
{
    // Two tiles always swap; three give one of the two 3-cycles; one tile stays home.
    Board* board = BuildGrid(6, 1, [](int c, int) {
        TileCell s;
        s.type = c < 2 ? "Two" : (c < 5 ? "Three" : "One");
        return s;
    });
    // Of the six orders of three tiles, the other four leave at least one at home. Comparing the
    // whole set also checks that both cycles come up.
    std::set<std::vector<int32_t>> threes;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        engine::Random::InitState(seed);
        LevelState state = board->CreateShuffledState();
        EXPECT_EQ(state.TileStates.at("Two"), (std::vector<int32_t>{1, 0}));
        EXPECT_EQ(state.TileStates.at("One"), (std::vector<int32_t>{0}));
        threes.insert(state.TileStates.at("Three"));
    }
    EXPECT_EQ(threes, (std::set<std::vector<int32_t>>{{1, 2, 0}, {2, 0, 1}}));
}

TEST_F(BoardTest, PerfectScoreOfDefinitionMatchesShuffleOfSameBoard)
{
    // Types with 4, 1 and 7 movable tiles plus locked ones: 3 + 0 + 6.
    auto cellAt = [](int c, int r) {
        // P covers cells 0 to 5 with 0 and 5 locked, Q cells 6 to 8 with 6 and 7 locked, and R
        // cells 9 to 15.
        int i = r * 8 + c;
        TileCell s;
        s.type = i < 6 ? "P" : (i < 9 ? "Q" : "R");
        s.locked = i == 0 || i == 5 || i == 6 || i == 7;
        return s;
    };
    Board* board = BuildGrid(8, 2, cellAt);
    spectrel::data::BoardDef def;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 8; ++c) {
            TileCell s = cellAt(c, r);
            def.Tiles.push_back({s.type, {float(c), float(r)}, 0, s.locked});
        }
    ASSERT_EQ(def.CalculatePerfectScore(), 9);
    LevelState state = board->CreateShuffledState();
    int swaps = 0;
    for (const auto& [type, list] : state.TileStates) swaps += SolverSwaps(list);
    EXPECT_EQ(swaps, 9);
    EXPECT_EQ(state.TileStates.at("P").size(), 4u);
    EXPECT_EQ(state.TileStates.at("Q").size(), 1u);
    EXPECT_EQ(state.TileStates.at("R").size(), 7u);
}

TEST_F(BoardTest, InitTilesNamesByTypeAndLockedTilesStayOutOfTypes)
{
    Board* board = BuildGrid(5, 1, [](int c, int) {
        TileCell s;
        // Columns 0, 2 and 4 are A; with 2 locked, column 4 holds the second movable A and is
        // named A_1.
        s.type = c % 2 ? "B" : "A";
        s.locked = c == 2;
        return s;
    });
    std::vector<std::string> names;
    for (BoardTile* tile : board->BoardTiles()) names.push_back(tile->node()->name);
    // Locked tiles keep their shape name: only movable tiles are numbered.
    EXPECT_EQ(names, (std::vector<std::string>{"A_0", "B_0", "A", "B_1", "A_1"}));
    EXPECT_EQ(board->BoardTiles().size(), 5u);
    EXPECT_EQ(board->ActiveBoardTiles().size(), 4u);
    std::vector<std::string> types;
    for (const auto& [type, tiles] : board->BoardTilesByType()) {
        types.push_back(type);
        for (BoardTile* t : tiles) EXPECT_FALSE(t->IsLocked);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"A", "B"}));
    for (BoardTile* tile : board->BoardTiles())
        EXPECT_EQ(tile->node()->localScale(), Vector3::one() * BoardTile::DefaultScale);
}

TEST_F(BoardTest, ApplyLevelStatePlacesTilesAndKeepsLinks)
{
    Board* board = BuildGrid(3, 2, [](int c, int r) {
        TileCell s;
        s.locked = c == 1 && r == 1;
        s.rotation = float(90 * c);
        s.symmetry = 1;
        return s;
    });
    // Cell c = 1, r = 1 is index 1 * 3 + 1 = 4. It is left out of the type's list, so the movable
    // tiles on board cells 0, 1, 2, 3 and 5 have places 0 to 4.
    BoardTile* locked = board->BoardTiles()[4];
    ASSERT_TRUE(locked->IsLocked);
    Vector3 lockedPos = locked->node()->localPosition();
    const auto& tiles = board->BoardTilesByType().at("A");
    ASSERT_EQ(tiles.size(), 5u);

    LevelState state;
    state.TileStates["A"] = {2, 0, 1, 4, 3};
    board->ApplyLevelState(state);
    ExpectConsistent(board);
    for (size_t k = 0; k < tiles.size(); ++k) {
        // An entry names a place by the tile whose home it is, so that tile's solved values are
        // the expected current ones. With symmetry 1 the rotation changes too: tile 0, solved at 0
        // degrees, goes to place 2 and takes the 180 degrees of column 2.
        BoardTile* home = tiles[state.TileStates["A"][k]];
        EXPECT_EQ(tiles[k]->CurrentPositionIndex, home->SolvedPositionIndex);
        EXPECT_EQ(tiles[k]->node()->localPosition(), home->SolvedPositionOnBoard);
        EXPECT_EQ(tiles[k]->node()->localRotation(), home->SolvedRotationOnBoard); // takes the place's rotation
    }
    EXPECT_EQ(locked->node()->localPosition(), lockedPos);
    EXPECT_EQ(locked->TileCollider->CurrentBoardTile, locked);
    EXPECT_FALSE(state.CheckComplete());

    board->ApplyLevelState(board->CreateSolvedState());
    ExpectConsistent(board);
    for (BoardTile* tile : board->BoardTiles()) EXPECT_TRUE(tile->IsSolved());
}

TEST_F(BoardTest, ApplyLevelStateIgnoresListsThatAreNotArrangements)
{
    Board* board = BuildGrid(3, 1);
    engine::Log::SetCapture(true);
    // In turn: a duplicate, a value past the last place, a negative value and a list that is too
    // short. Each must leave the solved board as it was.
    for (std::vector<int32_t> bad : {std::vector<int32_t>{0, 0, 1}, {0, 1, 3}, {-1, 0, 1}, {1, 0}}) {
        LevelState state;
        state.TileStates["A"] = bad;
        board->ApplyLevelState(state);
        ExpectConsistent(board);
        for (BoardTile* tile : board->BoardTiles()) EXPECT_TRUE(tile->IsSolved());
    }
    EXPECT_TRUE(engine::Log::CapturedContains("Board.ApplyLevelState"));
    engine::Log::SetCapture(false);
}

TEST_F(BoardTest, ValidateAgainstBoard)
{
    Board* board = BuildGrid(4, 1, [](int c, int) {
        TileCell s;
        s.type = c < 3 ? "A" : "B";
        return s;
    });
    LevelState fits;
    fits.TileStates["A"] = {7, 7, 7}; // values are not checked
    fits.TileStates["B"] = {9};
    // Validate compares types and list lengths. {7, 7, 7} passes here although ApplyLevelState
    // refuses such a list, so a valid result does not promise that the state can be applied.
    EXPECT_TRUE(LevelState::Validate(&fits, board));

    LevelState extraType = fits;
    extraType.TileStates["C"] = {0};
    LevelState missingType;
    missingType.TileStates["A"] = {0, 1, 2};
    LevelState shortList = fits;
    shortList.TileStates["A"] = {0, 1};
    for (const LevelState* bad : {&extraType, &missingType, &shortList}) EXPECT_FALSE(LevelState::Validate(bad, board));
    EXPECT_FALSE(LevelState::Validate(nullptr, board));
    EXPECT_FALSE(LevelState::Validate(&fits, static_cast<Board*>(nullptr)));
}

TEST_F(BoardTest, CheckCompleteAfterSwapAndBack)
{
    Board* board = BuildGrid(3, 1);
    LevelState state = board->CreateSolvedState();
    EXPECT_TRUE(state.CheckComplete());
    const auto& tiles = board->BoardTilesByType().at("A");
    RecordSwap(state, tiles[0], tiles[2]);
    EXPECT_EQ(state.TileStates.at("A"), (std::vector<int32_t>{2, 1, 0}));
    EXPECT_FALSE(state.CheckComplete());
    // Swapping the same two tiles again undoes the first swap and brings back {0, 1, 2}.
    // CheckComplete takes no board and judges by the lists alone.
    RecordSwap(state, tiles[0], tiles[2]);
    EXPECT_TRUE(state.CheckComplete());
}

TEST_F(BoardTest, ShouldSwapRotationTable)
{
    Board* board = BuildGrid(1, 1);
    BoardTile* tile = board->BoardTiles()[0];
    struct Case {
        int symmetry;
        float degreesApart;
        bool swap;
    };
    // A tile keeps its rotation when the angle between the places is a multiple of 360 / symmetry:
    // 90 degrees for 4, 60 for 6 and 180 for 2. Half a degree off still counts (90.5, 359.5), one
    // and a half does not (91.5). With symmetry 0 or 1 the answer is to swap, even at 0 degrees
    // apart.
    const Case cases[] = {
        {4, 90, false}, {4, 45, true}, {4, 90.5f, false}, {4, 91.5f, true}, {4, 180, false},
        {4, 0, false},  {4, 270, false}, {6, 60, false}, {6, 30, true},     {2, 90, true},
        {2, 180, false}, {0, 0, true},  {1, 0, true},   {1, 90, true},     {4, 359.5f, false},
    };
    for (const Case& c : cases) {
        tile->RotationalSymmetry = c.symmetry;
        // The starting angle must not matter, only the difference; 270 + 270 also goes past a full
        // turn.
        for (float base : {0.0f, 33.0f, 270.0f}) {
            Quaternion from = Quaternion::Euler(0, 0, base);
            Quaternion to = Quaternion::Euler(0, 0, base + c.degreesApart);
            EXPECT_EQ(Board::ShouldSwapRotation(tile, from, to), c.swap)
                << "symmetry " << c.symmetry << ", " << c.degreesApart << " apart from " << base;
        }
    }
    // q and -q are the same rotation.
    tile->RotationalSymmetry = 4;
    Quaternion q = Quaternion::Euler(0, 0, 30);
    // A comparison by components would see opposite signs and take them for different rotations.
    EXPECT_FALSE(Board::ShouldSwapRotation(tile, q, {-q.x, -q.y, -q.z, -q.w}));
}

TEST_F(BoardTest, GetTileForHintPicksFarthestMisplacedTileAndItsOwner)
{
    // 5 x 1 row centred at x = 2.5: tiles 0 and 4 are equally far from the centre.
    Board* board = BuildGrid(5, 1);
    BoardTile* touch = nullptr;
    BoardTile* swap = nullptr;
    // A solved board has no misplaced tile, which is reported as two null pointers. The hint loop
    // in the last test uses the null swap tile as its end signal.
    board->GetTileForHint(touch, swap);
    EXPECT_EQ(touch, nullptr);
    EXPECT_EQ(swap, nullptr);

    const auto& tiles = board->BoardTilesByType().at("A");
    LevelState state;
    state.TileStates["A"] = {4, 2, 1, 3, 0}; // tiles 0, 4 at the ends (tie), 1 and 2 nearer the centre
    board->ApplyLevelState(state);
    board->GetTileForHint(touch, swap);
    EXPECT_EQ(swap, tiles[0]); // the tie goes to the earlier tile
    EXPECT_EQ(touch, tiles[4]); // the tile that belongs where tiles[0] now is
    EXPECT_EQ(touch->SolvedPositionIndex, swap->CurrentPositionIndex);

    // Tile 1 now rests at the centre and is never chosen; tile 2 is one unit off it.
    state.TileStates["A"] = {0, 2, 1, 3, 4};
    board->ApplyLevelState(state);
    board->GetTileForHint(touch, swap);
    // The swap tile is the misplaced one, the touch tile the one whose home it occupies: tile 2
    // rests on place 1, the home of tile 1, so exchanging them solves tile 1.
    EXPECT_EQ(swap, tiles[2]);
    EXPECT_EQ(touch, tiles[1]);
}

TEST_F(BoardTest, SwapTilesAnimatesAndRelinksColliders)
{
    Board* board = BuildGrid(3, 1, [](int c, int) {
        TileCell s;
        s.rotation = float(90 * c);
        s.symmetry = 1;
        return s;
    });
    // Colliders are off after a build, so they go on first; otherwise the check that SwapTiles
    // turns them off would prove nothing.
    board->EnableBoardTileColliders(true);
    const auto& tiles = board->BoardTilesByType().at("A");
    BoardTile* a = tiles[0];
    BoardTile* b = tiles[2];
    BoardTileCollider* placeA = a->TileCollider;
    BoardTileCollider* placeB = b->TileCollider;
    Vector3 posA = a->CurrentPositionOnBoard, posB = b->CurrentPositionOnBoard;
    Quaternion rotA = a->CurrentRotationOnBoard, rotB = b->CurrentRotationOnBoard;

    board->SwapTiles(a, b);
    EXPECT_EQ(a->CurrentPositionOnBoard, posB);
    EXPECT_EQ(b->CurrentPositionOnBoard, posA);
    EXPECT_EQ(a->CurrentRotationOnBoard, rotB);
    EXPECT_EQ(b->CurrentRotationOnBoard, rotA);
    EXPECT_EQ(a->TileCollider, placeB);
    EXPECT_EQ(b->TileCollider, placeA);
    EXPECT_EQ(placeA->CurrentBoardTile, b);
    EXPECT_FALSE(placeA->Collider->IsEnabled());
    EXPECT_FALSE(placeB->Collider->IsEnabled());
    EXPECT_EQ(b->node()->localPosition().z, 5); // passes behind the board plane
    EXPECT_EQ(a->CurrentPositionIndex, 0);      // indices are the game flow's business

    Frame(0.1f);
    EXPECT_FALSE(placeA->Collider->IsEnabled()); // still flying
    RunFor(0.3f);
    EXPECT_TRUE(placeA->Collider->IsEnabled());
    EXPECT_TRUE(placeB->Collider->IsEnabled());
    EXPECT_NEAR(Vector3::Distance(a->node()->localPosition(), posB), 0, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(b->node()->localPosition(), posA), 0, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(a->node()->localRotation(), rotB), 0, 0.1f);
    EXPECT_NEAR(Quaternion::Angle(b->node()->localRotation(), rotA), 0, 0.1f);
}

TEST_F(BoardTest, SwapKeepsRotationWhenSymmetryMakesItLookTheSame)
{
    Board* board = BuildGrid(2, 1, [](int c, int) {
        TileCell s;
        s.rotation = float(90 * c);
        s.symmetry = 4;
        return s;
    });
    BoardTile* a = board->BoardTiles()[0];
    BoardTile* b = board->BoardTiles()[1];
    Quaternion rotA = a->CurrentRotationOnBoard, rotB = b->CurrentRotationOnBoard;
    board->SwapTiles(a, b);
    EXPECT_EQ(a->CurrentRotationOnBoard, rotA);
    EXPECT_EQ(b->CurrentRotationOnBoard, rotB);
}

TEST_F(BoardTest, FitInsideRectAndBounds)
{
    Board* board = BuildGrid(4, 2);
    EXPECT_NEAR(board->Bounds.center.x, 2, 1e-5f);
    EXPECT_NEAR(board->Bounds.center.y, 1, 1e-5f);
    EXPECT_NEAR(board->Bounds.extents.x, 2, 1e-5f);
    EXPECT_NEAR(board->Bounds.extents.y, 1, 1e-5f);

    // The scale is the smaller of the two ratios: min(8 / 4, 8 / 2) = 2 for a board 4 wide and 2
    // high. The position is the centre of the rectangle.
    Board::BoardPositionAndScale fit = board->FitInsideRect(engine::Rect{0, 0, 8, 8}, false);
    EXPECT_FLOAT_EQ(fit.Scale, 2);
    EXPECT_EQ(fit.Position, Vector3(4, 4, 0));
    EXPECT_EQ(board->ParentContainer->localScale(), Vector3::one()); // not applied

    // The scale is min(2 / 4, 10 / 2) = 0.5. The centre is x = -1 + 2 / 2 = 0 and y = 2 + 10 / 2 =
    // 7; z keeps scale 1.
    fit = board->FitInsideRect(engine::Rect{-1, 2, 2, 10}, true);
    EXPECT_FLOAT_EQ(fit.Scale, 0.5f);
    EXPECT_EQ(board->ParentContainer->position(), Vector3(0, 7, 0));
    EXPECT_EQ(board->ParentContainer->localScale(), Vector3(0.5f, 0.5f, 1));

    // The collider bounds are read even while the colliders are off, and left off.
    EXPECT_FALSE(board->BoardTiles()[0]->TileCollider->Collider->IsEnabled());
}

TEST_F(BoardTest, TweenToPositionAndScaleRunsAcrossFrames)
{
    Board* board = BuildGrid(2, 2);
    struct Runner : engine::Component {};
    Runner* runner = Node::Create("runner")->AddComponent<Runner>();
    bool done = false;
    // The board and the flag go in as parameters, which the coroutine frame copies. Captures would
    // stay in the lambda object, which would then have to outlive the routine.
    auto routine = [](Board* b, bool* flag) -> engine::Routine {
        co_await b->TweenToPositionAndScale({{3, 4, 0}, 2}, 0.5f, engine::Ease::InOutSine);
        *flag = true;
    };
    runner->StartRoutine(routine(board, &done));
    RunFor(0.25f);
    EXPECT_FALSE(done);
    float midScale = board->ParentContainer->localScale().x;
    EXPECT_GT(midScale, 1);
    EXPECT_LT(midScale, 2);
    RunFor(0.4f);
    EXPECT_TRUE(done);
    EXPECT_NEAR(board->ParentContainer->localScale().x, 2, 1e-5f);
    EXPECT_NEAR(board->ParentContainer->localScale().y, 2, 1e-5f);
    EXPECT_NEAR(board->ParentContainer->position().x, 3, 1e-5f);
    EXPECT_NEAR(board->ParentContainer->position().y, 4, 1e-5f);
}

TEST_F(BoardTest, PinsOnLockedTilesOnly)
{
    Board* board = BuildGrid(3, 1, [](int c, int) {
        TileCell s;
        s.locked = c == 1;
        return s;
    });
    board->CreatePins(pinPrefab);
    board->CreatePins(pinPrefab); // replaces, never stacks
    // The pin scale follows the board's width: 2 * 1.5 / 700, about 0.0043 for three columns.
    float expected = 2 * board->Bounds.extents.x / 700.0f;
    for (BoardTile* tile : board->BoardTiles()) {
        if (!tile->IsLocked) {
            EXPECT_EQ(tile->pinObject, nullptr);
            continue;
        }
        ASSERT_NE(tile->pinObject, nullptr);
        EXPECT_EQ(tile->pinObject->parent(), tile->node());
        EXPECT_TRUE(tile->pinObject->activeInHierarchy());
        EXPECT_EQ(tile->pinObject->localPosition(), Vector3(0, 0, -1));
        EXPECT_NEAR(tile->pinObject->localScale().x, expected, 1e-7f);
        int pins = 0;
        for (auto& child : tile->node()->children()) pins += child->name == "Pin";
        EXPECT_EQ(pins, 1);
    }
    BoardTile* locked = board->BoardTiles()[1];
    auto* sprite = locked->pinObject->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->sprite, nullptr);
    board->ShowPins(false, 0.5f);
    RunFor(0.6f);
    EXPECT_NEAR(sprite->color.a, 0, 1e-5f);
    board->ShowPins(true, 0);
    EXPECT_EQ(sprite->color.a, 1);
}

TEST_F(BoardTest, SecretPaintingLeavesLockedTilesColoured)
{
    Board* board = BuildGrid(3, 1, [](int c, int) {
        TileCell s;
        s.locked = c == 0;
        return s;
    });
    // In the secret style movable tiles show only their outline, while locked ones keep their
    // filled mesh.
    board->PaintSecret(true);
    for (BoardTile* tile : board->BoardTiles()) {
        EXPECT_EQ(tile->MeshRenderer->IsEnabled(), tile->IsLocked) << tile->node()->name;
        EXPECT_EQ(tile->LineRenderer->IsEnabled(), !tile->IsLocked);
        if (!tile->IsLocked) {
            EXPECT_EQ(tile->LineRenderer->startColor, engine::Color(0.2f, 0.2f, 0.2f, 1));
        }
    }
    board->PaintSecret(false);
    for (BoardTile* tile : board->BoardTiles()) {
        EXPECT_TRUE(tile->MeshRenderer->IsEnabled());
        EXPECT_FALSE(tile->LineRenderer->IsEnabled());
        // Both pointers must name one mesh, or the colour check below would look at a mesh that is
        // not drawn.
        ASSERT_EQ(tile->SharedMesh, tile->MeshRenderer->sharedMesh);
        for (const engine::Color& c : tile->SharedMesh->colors) EXPECT_EQ(c, tile->Color);
    }
    // A hidden tile draws nothing in either style.
    BoardTile* hidden = board->BoardTiles()[1];
    hidden->SetIsHidden(true);
    // Paint(false) turns the mesh on for visible tiles, so the hidden flag has to win over the
    // style.
    hidden->Paint(false);
    EXPECT_FALSE(hidden->MeshRenderer->IsEnabled());
    EXPECT_FALSE(hidden->LineRenderer->IsEnabled());
}

TEST_F(BoardTest, TutorialStateUsesTheOrderingsAndStartsMissingTypesSolved)
{
    Board* board = BuildGrid(5, 1, [](int c, int) {
        TileCell s;
        s.type = c < 3 ? "A" : "B";
        return s;
    });
    spectrel::data::TutorialDef tutorial;
    tutorial.LevelId = "T1";
    tutorial.TileOrders = {{"A", {1, 2, 0}}, {"A", {0, 1, 2}}};
    engine::Log::SetCapture(true);
    LevelState state = board->CreateTutorialState(tutorial);
    EXPECT_EQ(state.TileStates.at("A"), (std::vector<int32_t>{1, 2, 0})); // the first entry wins
    // B has no entry, so it gets the solved order of its two tiles. The state then has a list for
    // each board type, which Validate asks for.
    EXPECT_EQ(state.TileStates.at("B"), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(engine::Log::CapturedContains("no ordering for tile type B"));
    engine::Log::SetCapture(false);
    EXPECT_TRUE(LevelState::Validate(&state, board));
}

TEST_F(BoardTest, MoveToSolvedPositionAndClear)
{
    Board* board = BuildGrid(2, 1);
    LevelState state;
    state.TileStates["A"] = {1, 0};
    board->ApplyLevelState(state);
    for (BoardTile* tile : board->BoardTiles()) tile->MoveToSolvedPosition();
    ExpectConsistent(board);
    for (BoardTile* tile : board->BoardTiles()) EXPECT_TRUE(tile->IsSolved());

    board->Clear();
    // The container must be empty at once, without a frame in between. The lists are emptied with
    // it, so that they keep no pointer to a removed tile.
    EXPECT_EQ(board->TileContainer->childCount(), 0);
    EXPECT_TRUE(board->BoardTiles().empty());
    EXPECT_TRUE(board->ActiveBoardTiles().empty());
    EXPECT_TRUE(board->BoardTilesByType().empty());
}

TEST_F(BoardTest, HitTestFindsThePlaceAndItsOccupantAfterASwap)
{
    Board* board = BuildGrid(3, 1);
    board->EnableBoardTileColliders(true);
    int mask = engine::Physics2D::GetMask("BoardTileCollider");
    const auto& tiles = board->BoardTilesByType().at("A");
    // Goes from point to collider to place to occupant: the collider stays where it is and its
    // CurrentBoardTile changes. The result is null where no enabled collider is hit.
    auto occupantAt = [&](engine::Vector2 p) -> BoardTile* {
        engine::PolygonCollider2D* hit = engine::Physics2D::OverlapPoint(p, mask);
        if (!hit) return nullptr;
        BoardTileCollider* place = hit->node()->GetComponent<BoardTileCollider>();
        return place ? place->CurrentBoardTile : nullptr;
    };
    EXPECT_EQ(occupantAt({0.5f, 0.5f}), tiles[0]);
    board->SwapTiles(tiles[0], tiles[2]);
    EXPECT_EQ(occupantAt({0.5f, 0.5f}), nullptr); // both places are off while the tiles fly
    EXPECT_EQ(occupantAt({1.5f, 0.5f}), tiles[1]);
    RunFor(0.5f);
    EXPECT_EQ(occupantAt({0.5f, 0.5f}), tiles[2]);
    EXPECT_EQ(occupantAt({2.5f, 0.5f}), tiles[0]);
}

TEST_F(BoardTest, FollowingHintsSolvesAShuffleInPerfectScoreSwaps)
{
    Board* board = BuildGrid(5, 4, [](int c, int r) {
        TileCell s;
        // Tri has 7 cells, two of them locked corners, and Sq has 13 with the other two. That
        // leaves 5 and 11 movable tiles, so perfect is 4 + 10 = 14.
        s.type = (c + r) % 3 == 0 ? "Tri" : "Sq";
        s.locked = (c == 0 || c == 4) && (r == 0 || r == 3);
        return s;
    });
    board->EnableBoardTileColliders(true);
    engine::Random::InitState(77);
    LevelState state = board->CreateShuffledState();
    board->ApplyLevelState(state);
    ExpectConsistent(board);
    int perfect = 0;
    for (const auto& [type, tiles] : board->BoardTilesByType()) perfect += int(tiles.size()) - 1;

    int swaps = 0;
    // One pass more than perfect is allowed: after 14 good swaps the next hint finds nothing and
    // the loop breaks with swaps at 14. Were a swap wasted, the loop would end at 15 and fail the
    // check below instead of running on.
    for (; swaps <= perfect; ++swaps) {
        BoardTile* touch = nullptr;
        BoardTile* swap = nullptr;
        board->GetTileForHint(touch, swap);
        if (!swap) break;
        ASSERT_NE(touch, nullptr);
        ASSERT_EQ(touch->TileType, swap->TileType);
        board->SwapTiles(touch, swap);
        // SwapTiles leaves the indices alone, so the swap is recorded before IsSolved is asked.
        RecordSwap(state, touch, swap);
        EXPECT_TRUE(touch->IsSolved());
        RunFor(0.25f);
    }
    EXPECT_EQ(swaps, perfect);
    EXPECT_TRUE(state.CheckComplete());
    ExpectConsistent(board);
    for (BoardTile* tile : board->BoardTiles()) {
        EXPECT_NEAR(Vector3::Distance(tile->node()->localPosition(), tile->SolvedPositionOnBoard), 0, 1e-4f);
        EXPECT_TRUE(tile->TileCollider->Collider->IsEnabled());
    }
}
