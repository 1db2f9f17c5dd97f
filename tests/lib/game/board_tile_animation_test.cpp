/*
 * Checks the visual feedback of a tile on a real board node: jiggling, dragging, rollover, the
 * selection pulse and tweened moves. A test builds a small grid, calls a method of the tile's
 * Animation, advances time with Frame or RunFor, and reads the node's transform. Depth changes and
 * snaps apply at once and are checked before time advances; rotations and scales ease in over the
 * following frames. DragAndSelectionFeedback reuses one tile throughout, so its steps depend on
 * their order.
 */
#include "lib/game/board_tile_animation.h"

#include <gtest/gtest.h>

#include "tests/lib/game/board_fixture.h"

using namespace boardtest;

namespace {

// Maps angles above 180 to negative ones, so a swing around zero stays continuous for min and max:
// 351 becomes -9, while 180 stays 180.
float ZAngle(Node* n)
{
    float a = n->localEulerAngles().z;
    return a > 180 ? a - 360 : a;
}

} // namespace

class BoardTileAnimationTest : public BoardFixture {};

TEST_F(BoardTileAnimationTest, JiggleSwingsAroundTheRotationAndSettles)
{
    Board* board = BuildGrid(1, 1, [](int, int) {
        TileCell s;
        s.rotation = 90;
        return s;
    });
    BoardTile* tile = board->BoardTiles()[0];
    Node* n = tile->node();
    tile->Animation->OnJiggle();
    EXPECT_NEAR(n->position().z, -1, 1e-5f);
    float lo = 1000, hi = -1000;
    // 40 frames of 0.0125 s cover 0.5 s, enough for the swing to end, in steps fine enough to
    // catch both extremes within 0.3 degrees.
    for (int i = 0; i < 40; ++i) {
        Frame(0.0125f);
        lo = std::min(lo, ZAngle(n));
        hi = std::max(hi, ZAngle(n));
    }
    EXPECT_NEAR(lo, 81, 0.3f);
    EXPECT_NEAR(hi, 99, 0.3f);
    EXPECT_NEAR(ZAngle(n), 90, 1e-3f);
    EXPECT_NEAR(n->localPosition().z, 0, 1e-5f);
}

TEST_F(BoardTileAnimationTest, JiggleNearZeroTurnsTheShortWay)
{
    Board* board = BuildGrid(1, 1);
    Node* n = board->BoardTiles()[0]->node();
    board->BoardTiles()[0]->Animation->OnJiggle();
    float lo = 1000, hi = -1000;
    for (int i = 0; i < 40; ++i) {
        Frame(0.0125f);
        lo = std::min(lo, ZAngle(n));
        hi = std::max(hi, ZAngle(n));
    }
    // A tween that went the long way round would pass angles near 180 and push one of these limits
    // far beyond 9.
    EXPECT_NEAR(lo, -9, 0.3f);
    EXPECT_NEAR(hi, 9, 0.3f);
}

TEST_F(BoardTileAnimationTest, CancelStopsAJiggleWhereItStarted)
{
    Board* board = BuildGrid(1, 1, [](int, int) {
        TileCell s;
        s.rotation = 90;
        return s;
    });
    BoardTile* tile = board->BoardTiles()[0];
    Node* n = tile->node();
    tile->Animation->OnJiggle();
    Frame(0.15f);
    // Proves the cancel happens in mid-swing; with the tile still at 90 the checks below would
    // pass without any rewind.
    ASSERT_GT(std::fabs(ZAngle(n) - 90), 1);
    tile->Animation->CancelAnimations();
    EXPECT_NEAR(ZAngle(n), 90, 1e-3f);
    EXPECT_FALSE(tile->Animation->JiggleSequence().has_value());
    EXPECT_EQ(n->localScale(), Vector3::one() * BoardTile::DefaultScale);
    RunFor(0.5f);
    EXPECT_NEAR(ZAngle(n), 90, 1e-3f); // nothing keeps running
}

TEST_F(BoardTileAnimationTest, DragAndSelectionFeedback)
{
    Board* board = BuildGrid(2, 1);
    BoardTile* tile = board->BoardTiles()[0];
    BoardTileAnimation* anim = tile->Animation;
    Node* n = tile->node();

    anim->OnStartDrag();
    EXPECT_NEAR(n->position().z, -5, 1e-5f);
    RunFor(0.15f);
    EXPECT_NEAR(n->localScale().x, BoardTileAnimation::dragScale, 1e-5f);
    // The z of 7 is ignored: a dragged tile follows x and y but keeps its lifted depth of -5.
    anim->OnDragAt({3, 4, 7});
    EXPECT_NEAR(n->position().x, 3, 1e-5f);
    EXPECT_NEAR(n->position().z, -5, 1e-5f);
    anim->OnDrop();
    RunFor(0.15f);
    EXPECT_NEAR(n->localScale().x, BoardTile::DefaultScale, 1e-5f);

    BoardTileAnimation* other = board->BoardTiles()[1]->Animation;
    other->OnRollOver();
    RunFor(0.15f);
    EXPECT_NEAR(board->BoardTiles()[1]->node()->localScale().x, BoardTileAnimation::overScale, 1e-5f);
    other->OnRollOut();
    RunFor(0.15f);
    EXPECT_NEAR(board->BoardTiles()[1]->node()->localScale().x, BoardTile::DefaultScale, 1e-5f);

    // The pulse shrinks towards 0.7, then swells towards 1.15, and keeps looping.
    anim->SnapToBoardPosition();
    anim->OnSelected();
    EXPECT_NEAR(n->position().z, -5, 1e-5f);
    float lo = 10, hi = 0;
    // 200 frames at 1/60 s run for about 3.3 s. Frames need not land exactly on the turning
    // points, hence the wider tolerance of 0.02.
    for (int i = 0; i < 200; ++i) {
        Frame(1.0f / 60);
        lo = std::min(lo, n->localScale().x);
        hi = std::max(hi, n->localScale().x);
    }
    EXPECT_NEAR(lo, BoardTileAnimation::pulseScaleSmall, 0.02f);
    EXPECT_NEAR(hi, BoardTileAnimation::pulseScaleLarge, 0.02f);
    anim->OnDeselected();
    EXPECT_NEAR(n->position().z, 0, 1e-5f);
    RunFor(0.2f);
    EXPECT_NEAR(n->localScale().x, BoardTile::DefaultScale, 1e-5f);
    RunFor(1.0f);
    EXPECT_NEAR(n->localScale().x, BoardTile::DefaultScale, 1e-5f); // the pulse stays paused

    // Selecting again restarts the pulse from its beginning.
    anim->OnSelected();
    // The pulse shrinks first, so a scale below 1 this early shows that it did not resume where it
    // was paused.
    RunFor(0.3f);
    EXPECT_LT(n->localScale().x, 1.0f);
}

TEST_F(BoardTileAnimationTest, TweenToGlidesAndCallsBack)
{
    Board* board = BuildGrid(1, 1);
    BoardTile* tile = board->BoardTiles()[0];
    int called = 0;
    // The start pose is applied immediately, before any frame runs. The callback must come once,
    // between 0.1 s and 0.25 s.
    tile->Animation->TweenTo({0, 0, 5}, {3, 1, 0}, engine::Quaternion::identity(), engine::Quaternion::Euler(0, 0, 60),
                             [&] { ++called; });
    EXPECT_EQ(tile->node()->localPosition(), Vector3(0, 0, 5));
    RunFor(0.1f);
    EXPECT_EQ(called, 0);
    RunFor(0.15f);
    EXPECT_EQ(called, 1);
    EXPECT_NEAR(Vector3::Distance(tile->node()->localPosition(), {3, 1, 0}), 0, 1e-5f);
    EXPECT_NEAR(ZAngle(tile->node()), 60, 1e-3f);

    tile->CurrentPositionOnBoard = {2, 2, 0};
    tile->Animation->SnapToBoardPosition();
    EXPECT_EQ(tile->node()->localPosition(), Vector3(2, 2, 0));
    tile->Animation->SnapToSolvedPosition();
    EXPECT_EQ(tile->node()->localPosition(), tile->SolvedPositionOnBoard);
}
