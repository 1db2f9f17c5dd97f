/*
 * Plays the tutorial and hint demonstrations against a real board input and watches them frame by
 * frame. The animator shows a hand while its scripted gestures go through the board input, which
 * reports finished swaps to a recorder standing in for the game. A test starts a routine, steps
 * the engine until it ends, samples input, camera and icons after each frame, and then checks the
 * swaps made and whether control is back with the player. Input, screen and event state are
 * global, so the setup resets them before building the scene.
 */
#include "lib/game/tutorial_animator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "lib/game/board_input_manager.h"
#include "lib/settings/game_config.h"
#include "lib/ui/simple_anim.h"
#include "tests/lib/game/board_fixture.h"

using namespace boardtest;
using spectrel::data::TutorialDef;
using spectrel::data::TutorialType;

namespace {

// Time checks below allow 3 * Dt, or 0.05 s, since a routine's end is only noticed on a whole
// frame.
constexpr float Dt = 1.0f / 60;
constexpr int Cols = 5, Rows = 5;

// Besides recording, it exchanges the position indices, as a swap reported by the input leaves
// that to its listener. Without it IsSolved would still see the old places after a hint.
struct SwapRecorder : IBoardInputListener {
    std::vector<std::pair<BoardTile*, BoardTile*>> swaps;
    void SwapTiles(BoardTile* primary, BoardTile* secondary) override
    {
        swaps.emplace_back(primary, secondary);
        std::swap(primary->CurrentPositionIndex, secondary->CurrentPositionIndex);
    }
};

TutorialDef SwapTutorial(TutorialType type, int first, int second)
{
    TutorialDef def;
    def.TutorialType = type;
    def.TutorialTileSwapFirst = {"A", first};
    def.TutorialTileSwapSecond = {"A", second};
    return def;
}

} // namespace

// A 5 x 5 board of type "A" 100-unit squares centred on a 540 x 960 screen (one world unit per pixel
// when zoomed out), its board input, and a tutorial layer with a hand and its four icons.
class TutorialAnimatorTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        engine::Renderer::SetScreenSize(540, 960);
        engine::Screen::Reset();
        engine::Input::Reset();
        engine::EventSystem::Reset();

        Node* camNode = Node::Create("Camera");
        camNode->SetPosition({0, 0, -10});
        camera = camNode->AddComponent<engine::Camera>();
        camera->orthographicSize = 480;

        board = BuildGrid(Cols, Rows);
        // Five cells of one unit at scale 100 span 500, so moving the corner to -250 puts the
        // middle of the board at the origin, in front of the camera.
        board->ParentContainer->SetLocalScale({100, 100, 1});
        board->ParentContainer->SetPosition({-250, -250, 0});

        input = Node::Create("BoardInput")->AddComponent<BoardInputManager>();
        input->Camera = camera;
        input->Listener = &recorder;
        input->AttachBoard(board);

        Node* canvasNode = Node::Create("TutorialCanvas");
        canvasNode->AddComponent<engine::CanvasScaler>();
        Node* hand = Node::Create("Hand", canvasNode);
        hand->AddComponent<engine::RectTransform>();
        animator = canvasNode->AddComponent<TutorialAnimator>();
        animator->Canvas = canvasNode->AddComponent<engine::Canvas>();
        animator->BoardInputManager = input;
        animator->InputBlocker = Node::Create("InputBlocker", canvasNode);
        animator->HandTransform = hand->GetComponent<engine::RectTransform>();
        animator->HandFader = hand->AddComponent<engine::CanvasGroup>();
        for (Node** icon : {&animator->OneFingerIcon, &animator->ZoomInIcon, &animator->ZoomOutIcon,
                            &animator->TwoFingerDragIcon, &animator->MouseIcon}) {
            *icon = Node::Create("Icon", hand);
            (*icon)->AddComponent<engine::Image>();
        }
        // On the hand itself: icons other than the one in use are hidden.
        animator->PinchAnim = hand->AddComponent<spectrel::ui::SimpleAnim>();
        animator->PointerIsMouse = false; // a phone unless a test says otherwise
        animator->PinchAnim->TargetImage = Node::Create("PinchFrames", canvasNode)->AddComponent<engine::Image>();
        // The names let a test read back the order in which the frames were shown.
        for (const char* name : {"open", "half", "closed"}) {
            auto frame = std::make_shared<engine::Sprite>();
            frame->name = name;
            animator->PinchAnim->Sprites.push_back(frame);
        }
        // Start runs within this frame, so the references above have to be set first.
        Step(); // Start: blocker hidden, no icon
    }
    void TearDown() override
    {
        engine::Input::Reset();
        BoardFixture::TearDown();
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            engine::Input::BeginFrame();
            Frame(Dt);
        }
    }
    // Runs the routine to its end; returns the seconds it took, or -1 past the limit.
    float RunToEnd(engine::Routine routine, const std::function<void(float)>& eachFrame = nullptr)
    {
        engine::RoutineHandle handle = animator->StartRoutine(std::move(routine));
        float t = 0;
        while (handle.IsRunning()) {
            // Gives up after 30 simulated seconds, so a routine that never ends fails the test and
            // does not hang it. The result is 0 for a routine that finishes inside StartRoutine,
            // so callers use GT where something must be played and GE where ending at once is
            // fine.
            if (t > 30) return -1;
            Step();
            t += Dt;
            if (eachFrame) eachFrame(t);
        }
        return t;
    }
    BoardTile* Tile(int index) { return board->BoardTilesByType().at("A")[size_t(index)]; }
    // Checks that the player has control again: input on, blocker hidden, no gesture under way and
    // no tile held.
    void ExpectReleased()
    {
        EXPECT_TRUE(input->InputEnabled);
        EXPECT_FALSE(animator->InputBlocker->activeSelf());
        EXPECT_EQ(input->CurrentTouchState(), TouchState::Waiting);
        EXPECT_EQ(input->DraggedTile, nullptr);
    }

    engine::Camera* camera = nullptr;
    Board* board = nullptr;
    BoardInputManager* input = nullptr;
    TutorialAnimator* animator = nullptr;
    SwapRecorder recorder;
};

TEST_F(TutorialAnimatorTest, DragSwapTutorialPerformsExactlyOneSwapWithInputBlockedMeanwhile)
{
    EXPECT_FALSE(animator->InputBlocker->activeSelf());
    bool blockedThroughout = true;
    float mostVisible = 0; // the hand fades in and out again within one sequence
    float seconds = RunToEnd(animator->PlayTutorial(SwapTutorial(TutorialType::DragSwap, 11, 13)), [&](float) {
        // Checked only until the swap is recorded, because the animator hands input back after it
        // and both flags then change rightly.
        if (recorder.swaps.empty()) blockedThroughout &= !input->InputEnabled && animator->InputBlocker->activeSelf();
        mostVisible = std::max(mostVisible, animator->HandFader->alpha);
    });
    EXPECT_FLOAT_EQ(mostVisible, 1.0f);
    EXPECT_FLOAT_EQ(animator->HandFader->alpha, 0.0f);
    ASSERT_GT(seconds, 0);
    ASSERT_EQ(recorder.swaps.size(), 1u);
    EXPECT_EQ(recorder.swaps[0], std::make_pair(Tile(11), Tile(13)));
    EXPECT_TRUE(blockedThroughout);
    ExpectReleased();
    EXPECT_EQ(animator->CurrentHandIcon(), animator->OneFingerIcon);
    // Waits, fades and a 200-pixel drag at 560 interface units (400 at half scale) per second.
    EXPECT_NEAR(seconds, 0.5f + 0.3f + 0.5f + 400.0f / 560 + 0.5f + 0.3f + 0.5f, 3 * Dt);
    Step(30);
    ExpectConsistent(board);
}

// Each demonstration says in words what the hand shows, from before the hand appears to after it has
// gone; a mouse player's pinch shows a mouse and speaks of the wheel; the first pinned tiles get their
// own word once the hand is done.
TEST_F(TutorialAnimatorTest, EachTutorialSaysWhatTheHandShows)
{
    Node* tooltip = Node::Create("Tooltip", animator->Canvas->node());
    animator->Tooltip = tooltip->AddComponent<engine::CanvasGroup>();
    animator->TooltipText = Node::Create("Text", tooltip)->AddComponent<engine::Label>();
    struct Case {
        TutorialType type;
        bool mouse, explainsPins;
        // The text shown while the hand is visible, and below it the one left when the routine is
        // over. They differ only where the tutorial explains pinned tiles.
        const char* text;
        const char* last;
    } cases[] = {
        {TutorialType::DragSwap, false, true, "tutorial_drag_swap", "tutorial_locked_tiles"},
        {TutorialType::TapSwap, true, false, "tutorial_tap_swap", "tutorial_tap_swap"},
        {TutorialType::PinchZoom, false, false, "tutorial_pinch_zoom", "tutorial_pinch_zoom"},
        {TutorialType::PinchZoom, true, false, "tutorial_pinch_zoom_mouse", "tutorial_pinch_zoom_mouse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        animator->PointerIsMouse = c.mouse;
        TutorialDef def = SwapTutorial(c.type, 11, 13);
        def.ExplainsLockedTiles = c.explainsPins;
        std::set<Node*> icons;
        bool spokeWhileShown = true;
        float seconds = RunToEnd(animator->PlayTutorial(def), [&](float) {
            // Frames with the hand fully faded out are skipped: by then the text may have moved on
            // to the pinned tiles, and no icon is on view.
            if (animator->HandFader->alpha <= 0) return;
            icons.insert(animator->CurrentHandIcon());
            spokeWhileShown &= tooltip->activeInHierarchy() && animator->TooltipText->text == c.text;
        });
        ASSERT_GT(seconds, 0);
        EXPECT_TRUE(spokeWhileShown);
        Step(90); // the last text has faded in
        EXPECT_TRUE(tooltip->activeInHierarchy());
        EXPECT_NEAR(animator->Tooltip->alpha, 1, 0.01f);
        EXPECT_EQ(animator->TooltipText->text, c.last);
        const std::set<Node*> fingers = {animator->ZoomInIcon, animator->TwoFingerDragIcon, animator->ZoomOutIcon};
        // A set ignores order and repeats, so this says that all three finger icons appeared, or
        // for a mouse nothing but the mouse icon.
        if (c.type == TutorialType::PinchZoom) {
            EXPECT_EQ(icons, c.mouse ? std::set<Node*>{animator->MouseIcon} : fingers);
        }
        // The text outlives the routine, so it has to be cleared before the next case starts.
        animator->ClearTutorialText();
        EXPECT_FALSE(tooltip->activeInHierarchy());
        recorder.swaps.clear();
    }
}

TEST_F(TutorialAnimatorTest, TapSwapTutorialSelectsTheFirstTileThenSwaps)
{
    float selectedFor = 0;
    float seconds = RunToEnd(animator->PlayTutorial(SwapTutorial(TutorialType::TapSwap, 11, 13)), [&](float) {
        // Adds up the frames in which the first tile is the selected one. The 3.21 s expected
        // below come to about 193 frames.
        if (input->CurrentTouchState() == TouchState::Selected && input->DraggedTile == Tile(11)) selectedFor += Dt;
    });
    ASSERT_GT(seconds, 0);
    ASSERT_EQ(recorder.swaps.size(), 1u);
    EXPECT_EQ(recorder.swaps[0], std::make_pair(Tile(11), Tile(13)));
    // Selected from the first release until the second: the 2 s pause and the taps around it.
    EXPECT_NEAR(selectedFor, 0.3f + 2 + 0.91f, 3 * Dt);
    ExpectReleased();
}

TEST_F(TutorialAnimatorTest, PinchTutorialZoomsInPansAndEndsZoomedOut)
{
    // Both extremes are tracked because the tutorial undoes its own zoom and pan, so the end
    // values alone would show no movement.
    float lowest = camera->orthographicSize, farthest = 0;
    std::vector<std::string> frames;
    float seconds = RunToEnd(animator->PlayTutorial(SwapTutorial(TutorialType::PinchZoom, 0, 0)), [&](float) {
        // Looked up anew each frame, as the animator switches the target from the zoom-in icon to
        // the zoom-out icon partway.
        const engine::Image* pinchImage = animator->PinchAnim->TargetImage;
        std::string shown = pinchImage->sprite ? pinchImage->sprite->name : "";
        // Repeats in a row are dropped, so a sprite held for many steps counts once. That also
        // joins a closed hand ending the zoom in with one beginning the zoom out, which is why
        // "closed" is expected once.
        if (!shown.empty() && (frames.empty() || frames.back() != shown)) frames.push_back(shown);
        lowest = std::min(lowest, camera->orthographicSize);
        farthest = std::max(farthest, Vector3::Distance(board->node()->position(), input->InitialBoardPosition()));
    });
    ASSERT_GT(seconds, 0);
    EXPECT_NEAR(lowest, input->ZoomedInOrtho, 0.01f); // the camera follows at once
    EXPECT_GT(farthest, 10);
    EXPECT_NEAR(camera->orthographicSize, input->ZoomedOutOrtho, 0.01f);
    EXPECT_LT(Vector3::Distance(board->node()->position(), input->InitialBoardPosition()), 0.01f);
    EXPECT_EQ(input->ZoomLerpSpeed, ZoomLerpSpeed::Default);
    // The pinching hand closes, then opens again for the zoom out.
    EXPECT_EQ(frames, (std::vector<std::string>{"open", "half", "closed", "half", "open"}));
    // The frames played on the hand being shown: forwards on the zoom-in hand, back on the zoom-out one.
    EXPECT_EQ(animator->ZoomInIcon->GetComponent<engine::Image>()->sprite->name, "closed");
    EXPECT_EQ(animator->PinchAnim->TargetImage, animator->ZoomOutIcon->GetComponent<engine::Image>());
    EXPECT_TRUE(recorder.swaps.empty());
    ExpectReleased();
}

TEST_F(TutorialAnimatorTest, PinchTutorialWithPinchZoomOffEndsAtOnce)
{
    auto settings = spectrel::settings::GameConfigManager::CurrentOrDefault();
    bool was = settings->AllowPinchZoom;
    settings->AllowPinchZoom = false;
    input->Disable(); // the routine leaves the switch as it found it
    engine::RoutineHandle handle =
        animator->StartRoutine(animator->PlayTutorial(SwapTutorial(TutorialType::PinchZoom, 0, 0)));
    // StartRoutine runs the routine up to its first wait, and with pinch zoom off it ends there
    // and then, so the switch can be put back before a single frame is stepped. Restoring it ahead
    // of the checks keeps the shared settings right for later tests.
    settings->AllowPinchZoom = was;
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_FALSE(animator->InputBlocker->activeSelf());
    EXPECT_FALSE(input->InputEnabled);
    // The image assigned in the setup still has no sprite, so no pinch frame was played.
    EXPECT_EQ(animator->PinchAnim->TargetImage->sprite, nullptr);
}

TEST_F(TutorialAnimatorTest, HintSwapsTheProposedPairThroughAnOrdinaryDrop)
{
    // Tiles 11 and 13 have changed places.
    board->SwapTiles(Tile(11), Tile(13));
    // Done by hand here, as the recorder does it for swaps that come through the input. IsSolved
    // is now false for both tiles.
    std::swap(Tile(11)->CurrentPositionIndex, Tile(13)->CurrentPositionIndex);
    Step(30);
    BoardTile *touch = nullptr, *swap = nullptr;
    // Asks for the pair before the hint runs, so the check holds whichever of the two tiles the
    // board picks to be dragged.
    board->GetTileForHint(touch, swap);
    ASSERT_NE(touch, nullptr);

    ASSERT_GT(RunToEnd(animator->DoHint()), 0);
    ASSERT_EQ(recorder.swaps.size(), 1u);
    EXPECT_EQ(recorder.swaps[0], std::make_pair(touch, swap));
    Step(30);
    // Swapping 11 and 13 a second time restores the original order, so all 25 tiles must be home.
    for (BoardTile* tile : board->BoardTiles()) EXPECT_TRUE(tile->IsSolved()) << tile->node()->name;
    ExpectConsistent(board);
    ExpectReleased();

    // Nothing is out of place now: a hint shows nothing.
    EXPECT_GE(RunToEnd(animator->DoHint()), 0);
    EXPECT_EQ(recorder.swaps.size(), 1u);
    ExpectReleased();
}

TEST_F(TutorialAnimatorTest, TutorialNamingMissingTilesEndsWithoutBlocking)
{
    // The board has tiles 0 to 24, so 3 is found and 99 is not; one missing tile is enough to call
    // the demonstration off.
    for (TutorialType type : {TutorialType::DragSwap, TutorialType::TapSwap}) {
        engine::Log::SetCapture(true);
        // Zero is accepted, as the routine may end before its first frame; only the -1 of a
        // timeout fails.
        EXPECT_GE(RunToEnd(animator->PlayTutorial(SwapTutorial(type, 3, 99))), 0);
        EXPECT_TRUE(engine::Log::CapturedContains("TutorialAnimator: the board has no tiles 3 and 99 of type A"));
        engine::Log::SetCapture(false);
        EXPECT_TRUE(recorder.swaps.empty());
        ExpectReleased();
    }
}
