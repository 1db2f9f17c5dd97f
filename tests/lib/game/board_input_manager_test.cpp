/*
 * Drives BoardInputManager with injected touches, mouse events and wheel turns and checks its
 * state, the swaps it reports and the camera and board movement that follow. Injected events are
 * queued, so a gesture takes effect only when Step runs the next frame; Tap, Press, Slide, Release
 * and Drag pair the two. What the manager sends out ends up in the recorder and in the list of
 * sounds, while its touch state and targets are read directly. Checks on animations depend on
 * timing: some must run right after the gesture, others after StepFor has let the motion finish.
 */
#include "lib/game/board_input_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "lib/game/board_tile_animation.h"
#include "tests/lib/game/board_fixture.h"

using namespace boardtest;
using engine::Input;
using engine::Vector2;

namespace {

constexpr float Dt = 1.0f / 60;
constexpr int Cols = 5, Rows = 5;
constexpr float Cell = 100; // tile size in world units, which are screen pixels while zoomed out

// Stands in for the level flow: records each swap and exchanges the place indices as it does.
struct SwapRecorder : IBoardInputListener {
    std::vector<std::pair<BoardTile*, BoardTile*>> swaps;
    void SwapTiles(BoardTile* primary, BoardTile* secondary) override
    {
        swaps.emplace_back(primary, secondary);
        // ExpectConsistent compares this index with the place a tile sits on, so it would fail
        // after a swap if the listener left the indexes alone.
        std::swap(primary->CurrentPositionIndex, secondary->CurrentPositionIndex);
    }
};

} // namespace

// A 5 x 5 board of 100-unit squares centred on a 540 x 960 screen, with a camera whose half-height
// is 480 so that one world unit is one pixel when zoomed out. Type "A" everywhere except:
// (2, 2) and (2, 4) locked, (1, 1) of type "B".
class BoardInputManagerTest : public BoardFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it resets the engine, which would undo the setup below, and creates
        // the prototype that BuildGrid clones.
        BoardFixture::SetUp();
        engine::Renderer::SetScreenSize(540, 960);
        engine::Screen::Reset();
        Input::Reset();
        engine::EventSystem::Reset();

        Node* camNode = Node::Create("Camera");
        camNode->SetPosition({0, 0, -10});
        camera = camNode->AddComponent<engine::Camera>();
        camera->orthographicSize = 480;

        board = BuildGrid(Cols, Rows, [](int c, int r) {
            TileCell cell;
            if (c == 2 && (r == 2 || r == 4)) cell.locked = true;
            if (c == 1 && r == 1) cell.type = "B";
            return cell;
        });
        // Scaling the parent leaves the tiles' local positions in cell units. The shift by 5 * 100
        // / 2 = 250 centres the board: cell (2, 2), at local 2.5, lands on world 250 - 250 = 0.
        board->ParentContainer->SetLocalScale({Cell, Cell, 1});
        board->ParentContainer->SetPosition({-Cols * Cell / 2, -Rows * Cell / 2, 0});

        input = Node::Create("BoardInput")->AddComponent<BoardInputManager>();
        input->Camera = camera;
        input->Listener = &recorder;
        input->PlaySfx = [this](const std::string& name) { sounds.push_back(name); };
        // Attached last, once camera, listener and sound hook are in place.
        input->AttachBoard(board);
    }
    void TearDown() override
    {
        Input::Reset();
        BoardFixture::TearDown();
    }

    // One frame the way the game loop runs it: queued input first, then logic.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            Input::BeginFrame();
            Frame(Dt);
        }
    }
    // Rounds to the nearest frame count. Plain truncation could lose a frame when a quotient such
    // as 0.15 / Dt comes out just under 9.
    void StepFor(float seconds) { Step(int(seconds / Dt + 0.5f)); }

    // Finds a tile by the cell it was built in, using row-major order: (3, 2) is index 2 * 5 + 3 =
    // 13. A swap doesn't change the answer, so after one this still names the same tile and not
    // the cell's new occupant. There is no range check.
    BoardTile* TileAt(int c, int r) { return board->BoardTiles()[size_t(r * Cols + c)]; }
public:
    // Screen point of a cell's centre while zoomed out and centred.
    static Vector2 ScreenOf(int c, int r) { return {Cell * c + 70, Cell * r + 280}; }
    // The board's top edge is at 480 + 250 = 730, well below this point. Public, as is ScreenOf,
    // because the parameter list of the second-tap tests uses both outside the class.
    static constexpr Vector2 Empty{270, 900}; // above the board

protected:

    // The finger is down for a single frame, far shorter than the hold that starts a drag. The
    // first step after lifting delivers the release, the second runs with no finger down.
    void Tap(Vector2 p)
    {
        Input::InjectTouchDown(1, p);
        Step();
        Input::InjectTouchUp(1, p);
        Step(2);
    }
    // Leaves finger 1 down, so a Release has to follow before the next gesture.
    void Press(Vector2 p)
    {
        Input::InjectTouchDown(1, p);
        Step();
    }
    // Slides the finger in even steps, one per frame.
    void Slide(Vector2 from, Vector2 to, int steps = 10)
    {
        // Starts at 1 because Press has already reported the start point; the last step lands
        // exactly on the target. A slide of 200 pixels in 10 steps moves 20 pixels per frame.
        for (int i = 1; i <= steps; ++i) {
            Input::InjectTouchMove(1, from + (to - from) * (float(i) / float(steps)));
            Step();
        }
    }
    void Release(Vector2 p)
    {
        Input::InjectTouchUp(1, p);
        Step(2);
    }
    void Drag(Vector2 from, Vector2 to)
    {
        Press(from);
        Slide(from, to);
        Release(to);
    }

    // A tile without a jiggle sequence counts as still.
    static bool Jiggling(BoardTile* tile)
    {
        const auto& jiggle = tile->Animation->JiggleSequence();
        return jiggle && jiggle->IsActive();
    }
    // In its place on the board plane (a dropped selection may stay drawn in front).
    static bool AtPlace(BoardTile* tile)
    {
        // Measured in cell units, where 1e-3 is a tenth of a pixel on the zoomed-out board.
        return Vector2::Distance(tile->node()->localPosition().xy(), tile->CurrentPositionOnBoard.xy()) < 1e-3f;
    }
    // A selection is not idle: it keeps its tile in DraggedTile while waiting for the second tap.
    void ExpectIdle()
    {
        EXPECT_EQ(input->CurrentTouchState(), TouchState::Waiting);
        EXPECT_EQ(input->DraggedTile, nullptr);
        EXPECT_EQ(input->SwapCandidate, nullptr);
    }

    engine::Camera* camera = nullptr;
    Board* board = nullptr;
    BoardInputManager* input = nullptr;
    // The manager holds this object's address, and its sound hook captures the fixture. Both
    // outlive the scene, which TearDown resets before the fixture is destroyed.
    SwapRecorder recorder;
    std::vector<std::string> sounds;
};

// One target for the second tap, after (1, 2) has been selected. The test body expects a swap to
// be with (3, 2), so a case that sets swaps must tap that cell.
struct SecondTapCase {
    const char* name;
    Vector2 second;
    bool swaps;
    int jiggledC, jiggledR; // the cell expected to jiggle, -1 for none
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const SecondTapCase& c, std::ostream* os) { *os << c.name; }

class BoardInputManagerSecondTapTest : public BoardInputManagerTest, public ::testing::WithParamInterface<SecondTapCase> {};

// The first tap must leave (1, 2) selected. The second one either swaps or is refused, and both
// ways end the selection.
TEST_P(BoardInputManagerSecondTapTest, QuickTapSelectsAndTheSecondTapDecides)
{
    const SecondTapCase& c = GetParam();
    BoardTile* first = TileAt(1, 2);
    Tap(ScreenOf(1, 2));
    ASSERT_EQ(input->CurrentTouchState(), TouchState::Selected);
    EXPECT_EQ(input->DraggedTile, first);
    StepFor(0.5f); // a selection lasts
    EXPECT_EQ(input->CurrentTouchState(), TouchState::Selected);

    Tap(c.second);
    if (c.swaps) {
        ASSERT_EQ(recorder.swaps.size(), 1u);
        EXPECT_EQ(recorder.swaps[0], std::make_pair(first, TileAt(3, 2)));
        // The tile now sits on the place that belongs to (3, 2) in the solved layout.
        EXPECT_EQ(first->TileCollider->SolvedBoardTile, TileAt(3, 2)); // the board swapped too
    } else {
        EXPECT_TRUE(recorder.swaps.empty());
    }
    // Looks at all 25 cells, so a jiggle on the wrong tile fails too; -1 matches no cell and
    // demands that every tile be still. This has to come before the wait below, while a jiggle is
    // still running.
    for (int x = 0; x < Cols; ++x)
        for (int y = 0; y < Rows; ++y)
            EXPECT_EQ(Jiggling(TileAt(x, y)), x == c.jiggledC && y == c.jiggledR) << x << "," << y;
    ExpectIdle();
    // Long enough for the swap, the flight and the selection pulse to end before the resting poses
    // are checked.
    StepFor(0.6f);
    EXPECT_NEAR(first->node()->localScale().x, BoardTile::DefaultScale, 1e-4f); // the pulse stopped
    EXPECT_TRUE(AtPlace(first));
    EXPECT_TRUE(AtPlace(TileAt(3, 2)));
    EXPECT_EQ(first->TileCollider->CurrentBoardTile, first);
}

// The names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Targets, BoardInputManagerSecondTapTest,
    ::testing::Values(SecondTapCase{"SameType", BoardInputManagerTest::ScreenOf(3, 2), true, -1, -1},
                      SecondTapCase{"SameTile", BoardInputManagerTest::ScreenOf(1, 2), false, -1, -1},
                      SecondTapCase{"LockedTile", BoardInputManagerTest::ScreenOf(2, 2), false, 2, 2},
                      SecondTapCase{"OtherType", BoardInputManagerTest::ScreenOf(1, 1), false, 1, 1},
                      SecondTapCase{"EmptySpace", BoardInputManagerTest::Empty, false, -1, -1}),
    [](const ::testing::TestParamInfo<SecondTapCase>& info) { return std::string(info.param.name); });

// The same select-then-swap path as with touches, with press and release one frame apart. The
// selected tile is reported first, the one clicked second.
TEST_F(BoardInputManagerTest, MouseClicksWorkAsTaps)
{
    Input::InjectMouseButton(0, true, ScreenOf(1, 2));
    Step();
    Input::InjectMouseButton(0, false, ScreenOf(1, 2));
    Step();
    EXPECT_EQ(input->CurrentTouchState(), TouchState::Selected);
    Input::InjectMouseButton(0, true, ScreenOf(3, 2));
    Step();
    Input::InjectMouseButton(0, false, ScreenOf(3, 2));
    Step();
    ASSERT_EQ(recorder.swaps.size(), 1u);
    EXPECT_EQ(recorder.swaps[0].first, TileAt(1, 2));
    EXPECT_EQ(recorder.swaps[0].second, TileAt(3, 2));
}

TEST_F(BoardInputManagerTest, DragAndDropSwapsAndAnimatesBothTiles)
{
    BoardTile* dragged = TileAt(1, 2);
    BoardTile* target = TileAt(3, 2);
    // Copies, because the swap exchanges these very fields on the two tiles.
    Vector3 draggedHome = dragged->CurrentPositionOnBoard, targetHome = target->CurrentPositionOnBoard;
    Press(ScreenOf(1, 2));
    EXPECT_EQ(input->CurrentTouchState(), TouchState::JustTouchedTile);
    // Ends at screen x = 370, which is world 370 - 270 = 100, the centre expected of the dragged
    // tile below.
    Slide(ScreenOf(1, 2), ScreenOf(3, 2));
    EXPECT_EQ(input->CurrentTouchState(), TouchState::Dragging);
    EXPECT_EQ(input->SwapCandidate, target);
    EXPECT_TRUE(input->SwapCandidateIsValid);
    // The dragged tile follows the finger.
    EXPECT_NEAR(dragged->GetCurrentCenter().x, 100, 1e-2f);
    Release(ScreenOf(3, 2));

    ASSERT_EQ(recorder.swaps.size(), 1u);
    EXPECT_EQ(recorder.swaps[0], std::make_pair(dragged, target));
    // The board positions change hands at the drop itself, while the tiles are still travelling;
    // only the later AtPlace checks need the wait.
    EXPECT_EQ(dragged->CurrentPositionOnBoard, targetHome);
    EXPECT_EQ(target->CurrentPositionOnBoard, draggedHome);
    // Compares the whole list, so an extra or repeated sound fails as well as a missing one.
    EXPECT_EQ(sounds, (std::vector<std::string>{"PickUpTile", "DropTile"}));
    ExpectIdle();
    StepFor(0.5f);
    EXPECT_TRUE(AtPlace(dragged));
    EXPECT_TRUE(AtPlace(target));
    ExpectConsistent(board);
}

// The refused drop must leave no trace: after the flight the tile has its normal scale again and
// its place still names it as occupant.
TEST_F(BoardInputManagerTest, DropOnAnotherTypeJigglesItAndTheTileFliesBack)
{
    BoardTile* dragged = TileAt(1, 2);
    BoardTile* other = TileAt(1, 1);
    Drag(ScreenOf(1, 2), ScreenOf(1, 1));
    EXPECT_TRUE(recorder.swaps.empty());
    EXPECT_TRUE(Jiggling(other));
    EXPECT_FALSE(AtPlace(dragged)); // on its way home
    ExpectIdle();
    StepFor(0.5f);
    EXPECT_TRUE(AtPlace(dragged));
    EXPECT_NEAR(dragged->node()->localScale().x, BoardTile::DefaultScale, 1e-4f);
    EXPECT_EQ(dragged->TileCollider->CurrentBoardTile, dragged);
}

TEST_F(BoardInputManagerTest, DropOnALockedTileOrEmptySpaceReturnsTheTile)
{
    // Both drops use the same board, so the half second also brings the tile home before it is
    // grabbed again.
    for (Vector2 to : {ScreenOf(2, 2), Empty}) {
        Drag(ScreenOf(1, 2), to);
        EXPECT_TRUE(recorder.swaps.empty());
        StepFor(0.5f);
        EXPECT_TRUE(AtPlace(TileAt(1, 2)));
        ExpectIdle();
    }
}

TEST_F(BoardInputManagerTest, MidpointOnALockedTileFallsBackToTheTileUnderTheFinger)
{
    // Grabbed near its right edge, the tile's centre trails the finger by 45 units: released at x = 330
    // the midpoint (307) and the tile centre (285) are over the locked (2, 2), the finger over (3, 2).
    Vector2 grab = ScreenOf(1, 2) + Vector2{45, 0};
    Vector2 to{330, ScreenOf(3, 2).y};
    // The grab is at x = 215, so the centre ends at 330 - 45 = 285 and the midpoint at (330 + 285)
    // / 2 = 307.5. Cell (2, 2) covers 220 to 320 and (3, 2) covers 320 to 420, which leaves the
    // finger as the only point over a tile that may be swapped.
    Drag(grab, to);
    ASSERT_EQ(recorder.swaps.size(), 1u);
    EXPECT_EQ(recorder.swaps[0].second, TileAt(3, 2));
}

TEST_F(BoardInputManagerTest, HoldingStillTurnsIntoADragAndReturnsHomeWithoutAMove)
{
    // Brackets the hold time: with the frame in Press, the first check comes after 10 frames (0.17
    // s) and the second after 19 (0.32 s), so the switch to dragging must fall between them.
    Press(ScreenOf(3, 3));
    StepFor(0.15f);
    EXPECT_EQ(input->CurrentTouchState(), TouchState::JustTouchedTile);
    StepFor(0.15f);
    EXPECT_EQ(input->CurrentTouchState(), TouchState::Dragging);
    Release(ScreenOf(3, 3));
    EXPECT_TRUE(recorder.swaps.empty());
    ExpectIdle();
    // No wait is needed here, as the tile never left its place.
    EXPECT_TRUE(AtPlace(TileAt(3, 3)));
}

TEST_F(BoardInputManagerTest, TouchingALockedTileJigglesItAndPicksNothingUp)
{
    Press(ScreenOf(2, 2));
    EXPECT_TRUE(Jiggling(TileAt(2, 2)));
    ExpectIdle();
    // The finger goes on to an unlocked tile of the same type, yet the refused touch must stay
    // refused until it is lifted.
    Slide(ScreenOf(2, 2), ScreenOf(3, 2));
    ExpectIdle();
    Release(ScreenOf(3, 2));
    EXPECT_TRUE(recorder.swaps.empty());
    EXPECT_TRUE(sounds.empty());
}

TEST_F(BoardInputManagerTest, ADragFromEmptySpacePicksUpTheFirstTileReachedUnlessItIsLocked)
{
    // Above (1, 4) the first tile reached is unlocked; above (2, 4) it is locked.
    struct Case {
        int column;
        bool picksUp;
    };
    for (Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.column);
        // y = 780 is 50 pixels above the board's top edge at 730. Four steps of 25 pixels then
        // bring the finger to the centre of row 4 at 680.
        Vector2 start{ScreenOf(c.column, 4).x, 780};
        Press(start);
        EXPECT_EQ(input->CurrentTouchState(), TouchState::DraggingNothing);
        Slide(start, ScreenOf(c.column, 4), 4);
        if (c.picksUp) {
            EXPECT_EQ(input->DraggedTile, TileAt(c.column, 4));
        } else {
            ExpectIdle();
            Slide(ScreenOf(c.column, 4), ScreenOf(c.column, 3), 4); // further tiles are not picked up either
            ExpectIdle();
        }
        Release(ScreenOf(c.column, 3));
        StepFor(0.5f);
        ExpectIdle();
    }
    EXPECT_TRUE(recorder.swaps.empty());
}

TEST_F(BoardInputManagerTest, PinchZoomStaysBetweenZoomedOutAndMaximum)
{
    // The limits are 480 and 480 / 1.8 = 266.7. A smaller orthographic size shows less of the
    // world, so the zoomed-in limit is the lower number.
    const float out = input->ZoomedOutOrtho, in = input->ZoomedInOrtho;
    EXPECT_FLOAT_EQ(out, 480);
    EXPECT_FLOAT_EQ(in, 480 / 1.8f);
    Vector2 c{270, 480};
    Input::InjectTouchDown(1, c - Vector2{50, 0});
    Input::InjectTouchDown(2, c + Vector2{50, 0});
    Step();
    EXPECT_TRUE(input->IsPinching());
    // Starting the wrong way round lets the first frame set both. Tracking every frame catches a
    // camera that overshoots a limit on its way, which the final target alone would not show.
    float lo = 1e9f, hi = -1e9f;
    auto spread = [&](float half, int frames) {
        for (int i = 0; i < frames; ++i) {
            Input::InjectTouchMove(1, c - Vector2{half, 0});
            Input::InjectTouchMove(2, c + Vector2{half, 0});
            Step();
            lo = std::min(lo, camera->orthographicSize);
            hi = std::max(hi, camera->orthographicSize);
        }
    };
    // The fingers start 100 pixels apart and go to 1000, which unclamped would ask for 480 / 10 =
    // 48, far below the limit.
    spread(500, 90); // ten times apart
    EXPECT_FLOAT_EQ(input->TargetOrtho(), in);
    EXPECT_TRUE(input->IsZoomedIn());
    spread(5, 90); // a tenth of the start distance
    EXPECT_FLOAT_EQ(input->TargetOrtho(), out);
    EXPECT_GE(lo, in - 1e-3f);
    EXPECT_LE(hi, out + 1e-3f);
    // Shows that the camera really came within 1 of full zoom; without this a camera that never
    // moved would pass both range checks.
    EXPECT_LT(lo, in + 1);
}

TEST_F(BoardInputManagerTest, CtrlWheelPinchesAroundThePointer)
{
    // The pinch begins and ends inside the single StepFor below, so the captured log is what
    // proves that it took place.
    engine::Log::SetCapture(true);
    Input::InjectMouseWheel({270, 480}, 6, true); // 1.1^6: the fingers spread by 1.77
    StepFor(1.5f);
    EXPECT_TRUE(engine::Log::CapturedContains("pinch start"));
    EXPECT_TRUE(engine::Log::CapturedContains("pinch end"));
    EXPECT_FALSE(input->IsPinching());
    // 480 / 1.7716 is about 270.9, just above the zoomed-in limit of 266.7, so clamping doesn't
    // hide the result.
    EXPECT_NEAR(input->TargetOrtho(), 480 / 1.7716f, 0.5f);
    EXPECT_NEAR(camera->orthographicSize, input->TargetOrtho(), 0.5f);
    EXPECT_TRUE(input->IsZoomedInOrOffCenter());
    engine::Log::SetCapture(false);
}

TEST_F(BoardInputManagerTest, EndingAPinchNearlyZoomedOutSnapsBackToTheCentredView)
{
    Vector2 c{270, 480};
    Input::InjectTouchDown(1, c - Vector2{100, 0});
    Input::InjectTouchDown(2, c + Vector2{100, 0});
    Step();
    // Spread by 1 % (target within 5 of zoomed out) and move 90 units to the right.
    for (int i = 1; i <= 30; ++i) {
        // Moves 3 pixels per frame up to 90 while the half distance is 101 instead of 100. The
        // target becomes 480 / 1.01 = 475.2, which is 4.8 away from zoomed out.
        float dx = 90.0f * float(i) / 30;
        Input::InjectTouchMove(1, c + Vector2{dx - 101, 0});
        Input::InjectTouchMove(2, c + Vector2{dx + 101, 0});
        Step();
    }
    StepFor(0.5f);
    // Makes sure the board was well off centre before the fingers lift; otherwise the return
    // checked below would prove nothing.
    EXPECT_GT(board->node()->position().x - input->InitialBoardPosition().x, 60);
    Input::InjectTouchUp(1, c);
    Input::InjectTouchUp(2, c);
    StepFor(1.5f);
    EXPECT_FLOAT_EQ(input->TargetOrtho(), input->ZoomedOutOrtho);
    EXPECT_NEAR(camera->orthographicSize, 480, 0.05f);
    EXPECT_LT(Vector3::Distance(board->node()->position(), input->InitialBoardPosition()), 0.05f);
    EXPECT_FALSE(input->IsZoomedInOrOffCenter());
}

TEST_F(BoardInputManagerTest, PanningIsClampedToTheEnlargedBoard)
{
    // Zoomed out the board (250 half-width, 375 enlarged) may move 105 units sideways but not up or
    // down (view half-height 480).
    Vector2 c{270, 480};
    Input::InjectTouchDown(1, c - Vector2{100, 0});
    Input::InjectTouchDown(2, c + Vector2{100, 0});
    Step();
    // The fingers stay 200 apart, so this is a pure pan, asking for 300 units on both axes. Half
    // the view is 270 wide, which leaves 375 - 270 = 105 sideways; upwards the enlarged board is
    // smaller than the view and gets no room.
    Input::InjectTouchMove(1, c + Vector2{-100 + 300, 300});
    Input::InjectTouchMove(2, c + Vector2{100 + 300, 300});
    StepFor(2);
    Vector3 moved = board->node()->position() - input->InitialBoardPosition();
    EXPECT_NEAR(moved.x, 105, 0.01f);
    EXPECT_NEAR(moved.y, 0, 0.01f);
}

TEST_F(BoardInputManagerTest, PinchingJustAfterTouchingATileCancelsThePickUp)
{
    Press(ScreenOf(1, 2));
    // A press alone already sets DraggedTile, so the pinch has something to cancel.
    ASSERT_EQ(input->DraggedTile, TileAt(1, 2));
    Input::InjectTouchDown(2, ScreenOf(3, 2));
    Step();
    ExpectIdle();
    Input::InjectTouchUp(1, ScreenOf(1, 2));
    Input::InjectTouchUp(2, ScreenOf(3, 2));
    Step(3);
    // Lifting both fingers must not count as a tap that selects the tile first touched.
    ExpectIdle();
    EXPECT_TRUE(recorder.swaps.empty());
}

TEST_F(BoardInputManagerTest, LiftingTwoOfThreeFingersAtOnceEndsThePinch)
{
    Input::InjectTouchDown(1, {200, 480});
    Input::InjectTouchDown(2, {340, 480});
    Step();
    Input::InjectTouchDown(3, {270, 600});
    Step();
    // Both releases are queued before one Step, so they arrive in the same frame and the count
    // drops from three fingers to one without passing through two.
    Input::InjectTouchUp(2, {340, 480});
    Input::InjectTouchUp(3, {270, 600});
    Step(2);
    Input::InjectTouchUp(1, {200, 480});
    Step(2);
    EXPECT_FALSE(input->IsPinching());
    // A normal tap must work again, which shows that no finger or pinch state was left behind.
    Tap(ScreenOf(1, 2));
    EXPECT_EQ(input->CurrentTouchState(), TouchState::Selected);
}

TEST_F(BoardInputManagerTest, EdgePanningOnlyWhenZoomedInAndAfterTheHoverDelay)
{
    for (bool zoomedIn : {false, true}) {
        SCOPED_TRACE(zoomedIn ? "zoomed in" : "zoomed out");
        if (zoomedIn) {
            input->Debug_ZoomIn();
            StepFor(1.5f);
            ASSERT_TRUE(input->IsZoomedIn());
        }
        // Tile (2, 3) sits at world (0, 100); a finger at x = 530 is deep in the right band.
        Vector2 start = camera->WorldToScreenPoint({0, 100, 0}).xy();
        // ScreenOf holds only for the zoomed-out view, so the start comes from the camera: at full
        // zoom, 1.8 pixels per unit, world y = 100 is at 480 + 180 = 660.
        Vector2 edge{530, start.y};
        float x0 = board->node()->position().x;
        Press(start);
        // A short slide first turns the touch into a drag. The jump to the edge then takes one
        // frame, which gives the hover delay a known starting point.
        Slide(start, start + Vector2{30, 0}, 3);
        ASSERT_EQ(input->CurrentTouchState(), TouchState::Dragging);
        Slide(start + Vector2{30, 0}, edge, 1);
        // Stays -1 if the board never moves; otherwise it holds the time since the jump at which
        // the board had first gone more than half a unit to the left.
        float moved = -1;
        for (float t = Dt; t < 1.5f; t += Dt) {
            Step();
            if (moved < 0 && board->node()->position().x < x0 - 0.5f) moved = t;
        }
        if (zoomedIn) {
            // The delay must be at least half a second, and panning must show within a tenth of a
            // second after that.
            EXPECT_GE(moved, 0.5f);
            EXPECT_LT(moved, 0.6f);
            EXPECT_LT(input->TargetBoardPosition().x, x0); // away from the right edge
        } else {
            EXPECT_LT(moved, 0) << "a zoomed-out, centred board never pans";
            EXPECT_FLOAT_EQ(board->node()->position().x, x0);
        }
        Release(edge);
        // Returns to the centred, zoomed-out view, so that the second pass measures from the same
        // start.
        input->ResetBoardPosition();
        StepFor(2);
    }
}

TEST_F(BoardInputManagerTest, WaitForResetBoardPositionTweensBackWithInputOff)
{
    // Already zoomed out: nothing to wait for.
    engine::RoutineHandle done = input->StartRoutine(input->WaitForResetBoardPosition(ZoomLerpSpeed::Slow));
    // The routine ends inside StartRoutine, without a single Step.
    EXPECT_FALSE(done.IsRunning());
    EXPECT_TRUE(input->InputEnabled);

    input->Debug_ZoomIn();
    StepFor(1.5f);
    float ortho = camera->orthographicSize;
    // The tween's length grows with the zoom to undo: from 266.7 it is 213.3 * 0.002, about 0.43
    // s.
    const float duration = (480 - ortho) * 0.002f;
    engine::RoutineHandle handle = input->StartRoutine(input->WaitForResetBoardPosition(ZoomLerpSpeed::Slow));
    EXPECT_TRUE(handle.IsRunning());
    // Read before any Step: the routine runs up to its first wait as it is started, so input is
    // off from that moment.
    EXPECT_FALSE(input->InputEnabled);
    EXPECT_FALSE(input->ZoomLerpEnabled);
    float elapsed = 0;
    // The cap of 2 s makes a routine that never ends fail the checks below instead of hanging the
    // test.
    while (handle.IsRunning() && elapsed < 2) {
        Step();
        elapsed += Dt;
    }
    EXPECT_NEAR(elapsed, duration, 2 * Dt);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 480);
    EXPECT_TRUE(input->IsZoomedOut());
    EXPECT_TRUE(input->InputEnabled);
    EXPECT_TRUE(input->ZoomLerpEnabled);
}

TEST_F(BoardInputManagerTest, TouchesOverTheInterfaceAreIgnoredUnlessATileIsDragged)
{
    // A panel over cell (3, 3), canvas units being screen pixels.
    Node* canvasNode = Node::Create("Canvas");
    canvasNode->AddComponent<engine::CanvasScaler>()->uiScaleMode = engine::ScaleMode::ConstantPixelSize;
    auto* canvas = canvasNode->AddComponent<engine::Canvas>();
    Node* panel = Node::Create("Panel", canvasNode);
    auto* rect = panel->AddComponent<engine::RectTransform>();
    // With anchors and pivot at zero, the anchored position is the panel's lower left corner:
    // (370, 580) - (50, 50) = (320, 530), so the panel covers exactly that cell.
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0, 0};
    rect->sizeDelta = {100, 100};
    rect->SetAnchoredPosition(ScreenOf(3, 3) - Vector2{50, 50});
    panel->AddComponent<engine::Image>();
    // No frame has run since the panel was made, so the layout is brought up to date by hand
    // before the hit test.
    canvas->UpdateLayout();
    // Confirms that the panel is really hit; the tap below would otherwise fail for a reason hard
    // to see.
    ASSERT_TRUE(engine::EventSystem::IsPointerOverUI(ScreenOf(3, 3)));

    Tap(ScreenOf(3, 3));
    ExpectIdle();
    EXPECT_TRUE(sounds.empty());
    // A drag that began on the board goes on under the panel and drops there.
    Drag(ScreenOf(2, 3), ScreenOf(3, 3));
    ASSERT_EQ(recorder.swaps.size(), 1u);
    EXPECT_EQ(recorder.swaps[0], std::make_pair(TileAt(2, 3), TileAt(3, 3)));
}

// Tries three switches in turn: a disabled manager, a detached board and tile moves turned off.
// Each of the first two is undone before the next, so each tap is stopped by one cause alone.
TEST_F(BoardInputManagerTest, NothingHappensWithoutInputOrBoard)
{
    input->Disable();
    Tap(ScreenOf(1, 2));
    ExpectIdle();
    input->Enable();
    input->DetachBoard();
    Tap(ScreenOf(1, 2));
    ExpectIdle();
    input->AttachBoard(board);
    input->MoveTilesInputEnabled = false;
    Tap(ScreenOf(1, 2));
    ExpectIdle();
    EXPECT_TRUE(sounds.empty());
}
