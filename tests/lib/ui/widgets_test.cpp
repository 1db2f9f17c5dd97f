/*
 * Drives small UI components through simulated frames and checks what they show at given times.
 * Time moves only when a test steps it, so a run does not depend on the machine's speed.
 * Components get their parts after being added, and several tests run a frame first so that the
 * component can pick them up. Where a test checks without stepping a frame, the effect has to be
 * immediate. The paging tests share a builder for a strip of pages, with a toggle and a recorder
 * for each page.
 */
#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "lib/ui/basic_loading_widget.h"
#include "lib/ui/blocks_raycast_if_alpha.h"
#include "lib/ui/hide_on_awake.h"
#include "lib/ui/list_toggle.h"
#include "lib/ui/multi_image_toggle.h"
#include "lib/ui/pulse_button.h"
#include "lib/ui/simple_anim.h"
#include "lib/ui/simple_scroll_snap.h"
#include "lib/ui/ui_factory.h"
#include "lib/ui/ui_loading_spinner.h"
#include "tests/support/engine_state.h"

using namespace spectrel::ui;
using engine::Node;

namespace {

// The fixed step, 60 frames to a second; the timing tolerances below are multiples of it.
constexpr float Dt = 1.0f / 60;

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(true);
    }
    static void Frame()
    {
        engine::StepFrame(Dt);
        engine::FinishFrame();
    }
    // Stopping half a step early keeps float rounding from adding a frame. For 0.1 s the limit is
    // about 0.0917: five frames reach 0.0833, the sixth reaches 0.1 and the loop ends, even if the
    // sum falls a hair short of 0.1.
    static void RunFor(float seconds)
    {
        const float end = engine::Time::time + seconds - Dt * 0.5f;
        while (engine::Time::time < end) Frame();
    }
};

// Records which page formats were asked for.
class RecordingToggle : public ListToggle {
public:
    bool selected = false;
    // Keeps only the latest call, so a test sees the final state of each page.
    void UpdateFormat(bool isSelected) override { selected = isSelected; }
};

// The pointers stay null until Build runs, so a test calls it first and once.
class ScrollSnapTest : public WidgetsTest {
protected:
    SimpleScrollSnap* snap = nullptr;
    engine::ScrollRect* scroll = nullptr;
    std::vector<RecordingToggle*> pages;

    void Build(int pageCount)
    {
        Node* canvas = Node::Create("Canvas");
        canvas->AddComponent<engine::CanvasScaler>();
        canvas->AddComponent<engine::Canvas>();
        Node* view = UiFactory::Stretch("View", canvas);
        Node* content = Node::Create("Content", view);
        engine::RectTransform* contentRect = UiFactory::Rect(content);
        contentRect->anchorMin = {0, 0};
        contentRect->anchorMax = {0, 1};
        contentRect->pivot = {0, 0.5f};
        // The strip is 1080 wide for each page. Page i then rests at the normalized position i /
        // (pageCount - 1): 0, 0.5 and 1 for three pages.
        contentRect->sizeDelta = {1080.0f * pageCount, 0};
        for (int i = 0; i < pageCount; ++i) UiFactory::Stretch("Page" + std::to_string(i), content);
        scroll = view->AddComponent<engine::ScrollRect>();
        scroll->content = contentRect;
        scroll->vertical = false;
        snap = view->AddComponent<SimpleScrollSnap>();
        snap->ScrollRect = scroll;
        auto* group = view->AddComponent<engine::ToggleGroup>();
        for (int i = 0; i < pageCount; ++i) {
            Node* t = Node::Create("Toggle" + std::to_string(i), canvas);
            auto* toggle = t->AddComponent<engine::Toggle>();
            toggle->SetGroup(group);
            auto* page = t->AddComponent<RecordingToggle>();
            page->Page = i;
            pages.push_back(page);
            snap->Toggles.push_back(toggle);
        }
        Frame(); // its first frame finds the scroll view set after it was added
    }
    // Raises only the start and the end of a drag, so the view does not follow the pointer; a test
    // that needs a certain position sets it beforehand. A smaller toX is a swipe to the left,
    // which turns forward.
    void Swipe(float fromX, float toX)
    {
        engine::PointerEventData e;
        e.position = {fromX, 500};
        scroll->onBeginDrag.Invoke(e);
        e.position = {toX, 500};
        scroll->onEndDrag.Invoke(e);
    }
};

TEST_F(ScrollSnapTest, SwipesTurnPagesOnlyPastThirtyPixelsAndStayInRange)
{
    Build(3);
    struct Case {
        const char* name;
        int startPage;
        float position;   // horizontal position when the drag ends
        float dx;         // pointer movement, pixels
        int expected;
    };
    // With pages at 0, 0.5 and 1, a movement of exactly 30 still counts as short and goes by
    // position: 0.4 is nearest to page 1. At 31 the direction decides instead, held within 0 to 2.
    // The position 0.25 is equally far from pages 0 and 1.
    const Case cases[] = {
        {"short swipe left snaps to the nearest page", 0, 0.4f, -30, 1},
        {"short swipe snaps back", 1, 0.45f, 30, 1},
        {"a swipe to the right on page 0 stays there", 0, 0, 31, 0},
        {"a swipe to the left turns forward", 0, 0, -31, 1},
        {"a swipe to the right turns back", 2, 1, 31, 1},
        {"a swipe to the left on the last page stays there", 2, 1, -100, 2},
        {"a tie between two pages takes the lower", 0, 0.25f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        snap->SnapTo(c.startPage, false);
        // Set after SnapTo, so that the drag ends at the position of the case and not where the
        // start page put it.
        scroll->SetHorizontalNormalizedPosition(c.position);
        Swipe(300, 300 + c.dx);
        // No frame has run since the swipe: the page and its toggle change when the drag ends, not
        // when the view arrives.
        EXPECT_EQ(snap->CurrentPage(), c.expected);
        EXPECT_FALSE(snap->IsDragged());
        EXPECT_TRUE(snap->Toggles[c.expected]->isOn());
    }
}

TEST_F(ScrollSnapTest, ThePositionEasesToThePageAndLandsOnItExactly)
{
    Build(5);
    snap->SnapTo(0, true);
    snap->ScrollTo(2, false);
    Frame();
    // Page 2 of five rests at 2 / 4 = 0.5. After one frame the view must have left 0 without
    // having jumped there.
    const float first = scroll->horizontalNormalizedPosition();
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.5f);
    RunFor(5);
    // An exact comparison: easing that only creeps towards its target would fail here.
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0.5f);

    // The calls count from the current page, not from where the view is, as no frame runs between
    // them: 2 to 3, 3 to 4, then 4 stays.
    snap->Next();
    snap->Next();
    snap->Next(); // already on the last page
    EXPECT_EQ(snap->CurrentPage(), 4);
    // The position is checked without a frame in between, so with true the view must jump from 0.5
    // to 0 at once.
    snap->SnapTo(0, true);
    snap->Previous();
    EXPECT_EQ(snap->CurrentPage(), 0);
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);

    snap->SnapTo(3, false);
    snap->UpdateToggles();
    for (RecordingToggle* page : pages) EXPECT_EQ(page->selected, page->Page == 3);
}

TEST_F(ScrollSnapTest, ASinglePageStaysPut)
{
    // With one page, pageCount - 1 is 0, so there is no distance between pages to divide by. The
    // swipe is 100 pixels long, well past the limit, and still must not leave page 0.
    Build(1);
    snap->SnapTo(0, true);
    Swipe(300, 200);
    RunFor(0.5f);
    EXPECT_EQ(snap->CurrentPage(), 0);
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
}

TEST_F(WidgetsTest, SimpleAnimShowsEachFrameInTurnAndEndsOnTheLast)
{
    Node* n = Node::Create("Anim");
    auto* image = n->AddComponent<engine::Image>();
    auto* anim = n->AddComponent<SimpleAnim>();
    anim->TargetImage = image;
    auto texture = engine::Texture::FromPixels(1, 1, {255, 255, 255, 255});
    // The four sprites share one texture, so the recorder tells them apart by the sprite itself.
    for (int i = 0; i < 4; ++i) anim->Sprites.push_back(engine::Sprite::Create(texture));

    for (bool forwards : {true, false}) {
        SCOPED_TRACE(forwards ? "forwards" : "backwards");
        std::vector<std::pair<int, float>> shown; // frame index, time shown
        const float start = engine::Time::time;
        // One second over four sprites is 0.25 s each, so they are due at 0, 0.25, 0.5 and 0.75.
        engine::RoutineHandle playing = anim->Play(1, forwards);
        auto record = [&] {
            for (int i = 0; i < 4; ++i)
                if (image->sprite == anim->Sprites[i] && (shown.empty() || shown.back().first != i))
                    shown.push_back({i, engine::Time::time - start});
        };
        // Recorded once before any frame, to catch a sprite that Play sets straight away.
        record();
        while (playing.IsRunning()) {
            Frame();
            record();
        }
        ASSERT_EQ(shown.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(shown[k].first, forwards ? k : 3 - k);
            EXPECT_NEAR(shown[k].second, 0.25f * k, Dt * 1.5f);
        }
        // The limit is about 0.78 s, clearly short of the full second that a wait after the fourth
        // sprite would take.
        EXPECT_LT(engine::Time::time - start, 0.75f + Dt * 2) << "no wait after the last frame";
        // The forward run ends on sprite 3, where the backward run begins. Left in place, it would
        // be recorded as shown even if the second run never set it.
        image->sprite = nullptr;
    }
    auto first = anim->Sprites.front();
    anim->Reverse();
    EXPECT_EQ(anim->Sprites.back(), first);
}

TEST_F(WidgetsTest, PulseButtonLoopsItsPulseAndRewindsWhenStopped)
{
    Node* button = Node::Create("Next");
    Node* n = Node::Create("Icon", button);
    auto* pulse = button->AddComponent<PulseButton>();
    pulse->TargetTransform = n;
    Frame(); // the first frame starts it
    RunFor(0.1f);
    EXPECT_NEAR(n->localScale().x, 1.15f, 0.01f);
    RunFor(1.0f);
    RunFor(0.05f);
    EXPECT_GT(n->localScale().x, 1.0f) << "a second pulse has begun";
    EXPECT_TRUE(pulse->Pulse.IsPlaying());

    // The scale is read before another frame runs, so stopping must rewind by itself. The 0.3 s
    // that follow show that nothing goes on animating the target.
    pulse->PlayAnimation(false);
    EXPECT_FALSE(pulse->IsPlaying);
    EXPECT_FLOAT_EQ(n->localScale().x, 1.0f);
    RunFor(0.3f);
    EXPECT_FLOAT_EQ(n->localScale().x, 1.0f);
    pulse->PlayAnimation(true);
    RunFor(0.1f);
    EXPECT_GT(n->localScale().x, 1.1f);
    EXPECT_FLOAT_EQ(button->localScale().x, 1.0f) << "only the target pulses";
}

TEST_F(WidgetsTest, UILoadingSpinnerTurnsInQuartersAndShrinksAwayWhenDone)
{
    Node* n = Node::Create("Spinner");
    Node* mark = Node::Create("Mark", n);
    auto* back = n->AddComponent<engine::Image>();
    auto* spinner = n->AddComponent<UILoadingSpinner>(); // parts set after adding, as builders do
    spinner->ImageTransform = mark;
    spinner->BackgroundImage = back;
    spinner->BackgroundColor = engine::Color(0.1f, 0.1f, 0.1f, 0.9f);
    Frame();

    EXPECT_EQ(back->color, spinner->BackgroundColor);
    RunFor(2.0f + 0.25f + 2.0f);
    EXPECT_NEAR(mark->localEulerAngles().z, 180.0f, 1.0f) << "two quarter turns";

    // The two runs bracket the end of the shrinking: still active after 0.3 s, gone by 0.6 s.
    engine::RoutineHandle finishing = spinner->StartRoutine(spinner->FinishLoading());
    RunFor(0.3f);
    EXPECT_TRUE(n->activeSelf());
    RunFor(0.3f);
    EXPECT_FALSE(finishing.IsRunning());
    EXPECT_FALSE(n->activeSelf());
    EXPECT_NEAR(mark->localScale().x, 0.0f, 1e-4f);
    EXPECT_NEAR(back->color.a, 0.0f, 1e-4f);

    // Shown again it starts whole and opaque.
    n->SetActive(true);
    // No frame runs after SetActive, so becoming active must itself undo the shrinking and fading.
    EXPECT_FLOAT_EQ(mark->localScale().x, 1.0f);
    EXPECT_EQ(back->color, spinner->BackgroundColor);
}

TEST_F(WidgetsTest, BlocksRaycastIfAlphaFollowsTheOtherGroupsOpacity)
{
    Node* n = Node::Create("Panel");
    auto* watched = n->AddComponent<engine::CanvasGroup>();
    auto* blocker = Node::Create("Blocker")->AddComponent<engine::CanvasGroup>();
    auto* rule = n->AddComponent<BlocksRaycastIfAlpha>();
    rule->CheckAlphaOn = watched;
    rule->BlockRaycastOn = blocker;
    // The limit is exclusive: 0.001 does not block, 0.0011 does. The rule is read after a frame,
    // since setting alpha alone does not tell the blocker.
    for (auto [alpha, blocks] : {std::pair{1.0f, true}, {0.001f, false}, {0.0011f, true}, {0.0f, false}}) {
        watched->alpha = alpha;
        Frame();
        EXPECT_EQ(blocker->blocksRaycasts, blocks) << alpha;
    }
}

TEST_F(WidgetsTest, TheBasicLoadingWidgetLogsStagesAndTakesHalfASecondToFinish)
{
    engine::Log::SetCapture(true);
    // Captured text is dropped first, so that a line from earlier cannot satisfy the check.
    engine::Log::ClearCaptured();
    auto* widget = Node::Create("Loading")->AddComponent<BasicLoadingWidget>();
    widget->Advance(2, "Localisation");
    EXPECT_TRUE(engine::Log::CapturedContains("Loading: Localisation"));
    engine::RoutineHandle finishing = widget->StartRoutine(widget->Finish());
    // Checks at 0.45 s and 0.55 s put the end close to half a second without depending on an exact
    // frame.
    RunFor(0.45f);
    EXPECT_TRUE(finishing.IsRunning());
    RunFor(0.1f);
    EXPECT_FALSE(finishing.IsRunning());
    engine::Log::SetCapture(false);
}

TEST_F(WidgetsTest, HideOnAwakeHidesItsObjectWhenItWakes)
{
    Node* n = Node::Create("Guide");
    n->AddComponent<HideOnAwake>();
    // Checked without a frame, so the object is already hidden when AddComponent returns.
    EXPECT_FALSE(n->activeSelf());
}

TEST_F(WidgetsTest, MultiImageToggleTintsEveryImageAndHidesItsCheckWhileOff)
{
    Node* n = Node::Create("Toggle");
    n->SetActive(false); // configured before it first shows its state
    auto* frame = n->AddComponent<engine::Image>();
    Node* icon = Node::Create("Icon", n);
    auto* iconImage = icon->AddComponent<engine::Image>();
    Node* check = Node::Create("Check", n);
    auto* checkImage = check->AddComponent<engine::Image>();
    auto* toggle = n->AddComponent<MultiImageToggle>();
    toggle->graphic = checkImage;
    toggle->colors.normalColor = engine::Color(0.2f, 0.4f, 0.6f, 1);
    // A multiplier of 1 and no fade let the tint equal normalColor exactly after a single frame.
    toggle->colors.colorMultiplier = 1;
    toggle->colors.fadeDuration = 0;
    toggle->SetIsOnWithoutNotify(false);
    n->SetActive(true);
    Frame();
    EXPECT_EQ(frame->tintColor(), toggle->colors.normalColor);
    EXPECT_EQ(iconImage->tintColor(), toggle->colors.normalColor);
    // The check image is a child like the icon, but as the toggle's graphic it must stay
    // transparent while the toggle is off.
    EXPECT_EQ(checkImage->tintColor().a, 0.0f);
    EXPECT_EQ(toggle->StateColor(engine::SelectionState::Disabled), toggle->colors.disabledColor);
}

} // namespace
