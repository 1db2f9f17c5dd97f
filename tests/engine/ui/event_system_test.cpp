/*
 * Drives buttons, toggles and a scroll rect with injected mouse and touch input and checks which
 * of them reacted. Each test builds its widgets on the fixture's canvas, injects an event and runs
 * a frame so that the event is handled before anything is checked. Clicks are counted in local
 * integers handed to the buttons by address, so a test can also show that a click went nowhere.
 */
#include "engine/ui/event_system.h"

#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;

namespace {

class EventSystemTest : public engine::testing::UiTest {};

TEST_F(EventSystemTest, ClickGoesToTheTopmostTargetThatGroupsAllow)
{
    // "Front" overlaps "Back" on [200, 300]; a group above Front is changed per case.
    struct Case {
        const char* name;
        bool frontBlocks, frontInteractable, parentInteractable, frontRaycastTarget;
        int backClicks, frontClicks;
        bool overUi;
    };
    // A target that is not interactable still takes the hit, so neither counter moves. Only when
    // Front stops blocking rays or being a raycast target does Back get the click.
    const Case cases[] = {
        {"front takes it", true, true, true, true, 0, 1, true},
        {"front lets pointers through", false, true, true, true, 1, 0, true},
        {"front not interactable swallows it", true, false, true, true, 0, 0, true},
        {"a parent group not interactable swallows it", true, true, false, true, 0, 0, true},
        {"front is no raycast target", true, true, true, false, 1, 0, true},
    };
    for (const Case& c : cases) {
        // Each row gets a fresh canvas, so buttons from one case cannot take the next one's tap.
        // The test framework also calls SetUp before the body and TearDown after it, so both must
        // bear being run twice in a row.
        SetUp();
        int back = 0, front = 0;
        AddButton("Back", nullptr, 100, 100, 200, 200, &back);
        // Holder is made after Back, which puts Front on top where the two overlap.
        Node* holder = Node::Create("Holder", canvas);
        Place(holder, 0, 0, 1080, 1920);
        CanvasGroup* parentGroup = holder->AddComponent<CanvasGroup>();
        Button* fb = AddButton("Front", holder, 200, 200, 200, 200, &front);
        CanvasGroup* g = fb->node()->AddComponent<CanvasGroup>();
        g->blocksRaycasts = c.frontBlocks;
        g->interactable = c.frontInteractable;
        parentGroup->interactable = c.parentInteractable;
        fb->node()->GetComponent<Image>()->raycastTarget = c.frontRaycastTarget;
        Tap({250, 250});
        EXPECT_EQ(back, c.backClicks) << c.name;
        EXPECT_EQ(front, c.frontClicks) << c.name;
        // True in every row, because Back lies under the point even when Front lets the pointer
        // through.
        EXPECT_EQ(EventSystem::IsPointerOverUI({250, 250}), c.overUi) << c.name;
        // Holder covers this point too, but it has only a group and no image, so it does not count
        // as UI.
        EXPECT_FALSE(EventSystem::IsPointerOverUI({900, 900})) << c.name;
        TearDown();
    }
}

TEST_F(EventSystemTest, ClickNeedsReleaseOverTheSameButtonAndAnInteractableButton)
{
    int a = 0, b = 0;
    Button* ba = AddButton("A", nullptr, 100, 100, 100, 100, &a);
    AddButton("B", nullptr, 400, 100, 100, 100, &b);
    Tap({150, 150}, {450, 150}); // pressed on A, let go on B
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // The release may be away from the press point as long as it is still on the button.
    Tap({150, 150}, {160, 140});
    EXPECT_EQ(a, 1);
    ba->SetInteractable(false);
    Tap({150, 150});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(ba->currentState(), SelectionState::Disabled);
    ba->Press(); // programmatic presses obey the flag too
    EXPECT_EQ(a, 1);
}

TEST_F(EventSystemTest, TouchesClickLikeTheMouseAndInactiveNodesAreSkipped)
{
    int clicks = 0;
    Button* b = AddButton("A", nullptr, 100, 100, 100, 100, &clicks);
    // Down and up carry the same touch id, which ties them to one finger, and each gets its own
    // frame.
    Input::InjectTouchDown(7, {150, 150});
    Frame();
    Input::InjectTouchUp(7, {150, 150});
    Frame();
    EXPECT_EQ(clicks, 1);
    // An inactive node is left out of hit testing, so the tap below leaves the count at 1.
    b->node()->SetActive(false);
    EXPECT_FALSE(EventSystem::IsPointerOverUI({150, 150}));
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, PressedButtonTakesItsPressedTint)
{
    int clicks = 0;
    Button* b = AddButton("A", nullptr, 100, 100, 100, 100, &clicks);
    b->colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    // Without a fade the tint is at its target after a single frame, so it can be compared
    // exactly.
    b->colors.fadeDuration = 0;
    Input::InjectMouseButton(0, true, {150, 150});
    Frame();
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(b->currentState(), SelectionState::Pressed);
    EXPECT_FLOAT_EQ(b->targetGraphic->tintColor().r, 0.5f);
    Input::InjectMouseButton(0, false, {150, 150});
    Frame();
    EXPECT_FLOAT_EQ(b->targetGraphic->tintColor().r, 1.0f);
}

TEST_F(EventSystemTest, ToggleGroupKeepsOneOn)
{
    Node* gn = Node::Create("Group", canvas);
    Place(gn, 0, 0, 1080, 1920);
    ToggleGroup* group = gn->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<int> changes(3, 0);
    for (int i = 0; i < 3; ++i) {
        // The toggles start at x 100, 300 and 500 and are 100 wide, so a tap at 350 hits the
        // second.
        Image* img = AddImage("T" + std::to_string(i), gn, 100 + 200.0f * i, 100, 100, 100);
        Toggle* t = img->node()->AddComponent<Toggle>();
        t->SetGroup(group);
        // The listener counts changes in both directions. The index is captured by value because
        // the loop variable is gone when the event fires.
        t->onValueChanged.Add([&changes, i](bool) { ++changes[i]; });
        toggles.push_back(t);
    }
    toggles[0]->SetIsOn(true);
    Tap({350, 150}); // second toggle
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    // Once on by SetIsOn, then once off when the group switched to the second toggle.
    EXPECT_EQ(changes[0], 2);
    EXPECT_EQ(changes[1], 1);
    Tap({350, 150}); // clicking the one that is on cannot empty the group
    EXPECT_TRUE(toggles[1]->isOn());
    // With this flag the same tap that was refused above turns the last toggle off.
    group->allowSwitchOff = true;
    Tap({350, 150});
    EXPECT_FALSE(toggles[1]->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(EventSystemTest, DraggingAScrollRectMovesContentAndCancelsTheClick)
{
    Image* view = AddImage("View", nullptr, 0, 500, 1080, 400);
    view->node()->AddComponent<RectMask2D>();
    ScrollRect* scroll = view->node()->AddComponent<ScrollRect>();
    scroll->vertical = false;
    // Without inertia the content stays where the pointer leaves it, so the position can be
    // checked right after release.
    scroll->inertia = false;
    Node* contentNode = Node::Create("Content", view->node());
    // Content of 3240 in a view of 1080 leaves 2160 to scroll, so one page is 1080 / 2160 = 0.5 in
    // normalized position.
    RectTransform* content = Place(contentNode, 0, 0, 3240, 400); // three pages
    scroll->content = content;
    int clicks = 0;
    // Placed inside the content, the item covers y 600 to 800 on the canvas, so the press at (200,
    // 700) starts on it.
    AddButton("Item", contentNode, 100, 100, 200, 200, &clicks);
    int begins = 0, ends = 0;
    scroll->onBeginDrag.Add([&](PointerEventData&) { ++begins; });
    scroll->onEndDrag.Add([&](PointerEventData&) { ++ends; });
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-4);

    // Drag from the item to the left by 1080 pixels: one page.
    Input::InjectMouseButton(0, true, {200, 700});
    Frame();
    for (int i = 1; i <= 10; ++i) {
        Input::InjectMouseMove({200 - 108.0f * i, 700});
        Frame();
    }
    Input::InjectMouseButton(0, false, {200 - 1080.0f, 700});
    Frame();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-3);
    // Dragging past the end stops at the edge.
    Input::InjectMouseButton(0, true, {900, 700});
    Frame();
    // Only 1080 pixels of travel are left, so a pull of 3000 has to be clamped to 1.
    Input::InjectMouseMove({900 - 3000.0f, 700});
    Frame();
    Input::InjectMouseButton(0, false, {900 - 3000.0f, 700});
    Frame();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f, 1e-3);
    scroll->SetHorizontalNormalizedPosition(0);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.0f, 1e-3);
    // The mask hides content outside the view from pointers.
    EXPECT_FALSE(EventSystem::IsPointerOverUI({200, 300}));
}

} // namespace
