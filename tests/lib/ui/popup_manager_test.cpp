/*
 * Checks the life of a popup: Show builds it and fades it in, a button or the back key starts
 * closing it, and its action runs once it has faded out. Two fades are involved, one for the
 * popup's container and one for the master dimming, which goes only after the last popup has left.
 * InputBlocker holds touches while these fades run. The tests step game time to points between
 * those stages, so their waits depend on the fade lengths.
 */
#include "lib/ui/popup_manager.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/label.h"
#include "lib/ui/generic_popup.h"
#include "tests/lib/ui/menu_fixture.h"

using namespace spectrel::ui;
using engine::Node;

namespace {

// Puts a screen with a click-counting button behind the popups, so that a touch leaking through
// shows up in behindClicks.
class PopupManagerTest : public spectrel::ui::testing::MenuFixture {
protected:
    int behindClicks = 0;
    BaseScreen* screen = nullptr;

    void SetUp() override
    {
        MenuFixture::SetUp();
        BuildMenu([this](Node* container) { screen = AddScreen(container, "Behind", &behindClicks); });
        // Screens start hidden, so this one has to be shown before its button can take a tap.
        menu.ScreenManager->ShowScreen(screen);
        Frame();
    }
    PopupManager* Popups() { return PopupManager::Instance(); }
    // Null when no popup is open or when the open one is of another kind.
    GenericPopup* Current() { return dynamic_cast<GenericPopup*>(Popups()->CurrentPopup()); }
    // The middle of a component in screen pixels with y up, ready to hand to Tap.
    static engine::Vector2 CentreOf(engine::Component* c)
    {
        engine::Rect r = c->node()->GetComponent<engine::RectTransform>()->worldRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
};

TEST_F(PopupManagerTest, OpensWithItsLocalisedTitleAndBodyAndTheButtonsOfItsKind)
{
    // The number of callbacks picks the buttons: two give confirm and cancel, one gives continue
    // alone.
    Popups()->Show("popup_hint_title", "popup_hint_body", [] {}, [] {});
    EXPECT_TRUE(Popups()->IsPopupActive());
    EXPECT_TRUE(engine::Log::CapturedContains("PoupManager showing popup GenericPopup"));
    GenericPopup* popup = Current();
    ASSERT_NE(popup, nullptr);
    // The title is shown in capitals, while the body keeps the case of its text.
    EXPECT_EQ(popup->Title->text, "NEED A HINT?");
    EXPECT_EQ(popup->Body->text, "One tile will be put back in its place.");
    EXPECT_TRUE(popup->ConfirmButton->node()->activeSelf());
    EXPECT_TRUE(popup->CancelButton->node()->activeSelf());
    EXPECT_FALSE(popup->ContinueButton->node()->activeSelf());
    EXPECT_TRUE(popup->node()->IsChildOf(Popups()->PopupContainer->node()));

    // The button captions are localised too once the popup has run its first frame.
    Frame();
    auto caption = [](engine::Button* b) { return b->node()->GetComponentInChildren<engine::Label>(true)->DisplayText(); };
    EXPECT_EQ(caption(popup->ConfirmButton), "OK");
    EXPECT_EQ(caption(popup->CancelButton), "CANCEL");

    RunFor(0.3f);
    // Used here only to close the popup, whose own continue button is hidden. The half second
    // after it covers both the popup's fade and the dimming's, so the next Show starts from a
    // closed state.
    popup->ContinueClicked();
    RunFor(0.5f);
    Popups()->Show("popup_hint_title", "popup_hint_body", [] {});
    GenericPopup* second = Current();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->ConfirmButton->node()->activeSelf());
    EXPECT_FALSE(second->CancelButton->node()->activeSelf());
    EXPECT_TRUE(second->ContinueButton->node()->activeSelf());
}

TEST_F(PopupManagerTest, FadesInAndBlocksTouchesBehindItUntilClosed)
{
    Tap(Centre());
    ASSERT_EQ(behindClicks, 1) << "the screen takes touches before any popup";

    // Without callbacks the popup still has a continue button, which is tapped further down to
    // close it.
    Popups()->Show("popup_hint_title", "popup_hint_body");
    Frame();
    engine::CanvasGroup* master = Popups()->PopupMasterFade;
    EXPECT_TRUE(master->node()->activeSelf());
    EXPECT_GT(master->alpha, 0.0f);
    EXPECT_LT(master->alpha, 1.0f);
    EXPECT_TRUE(Popups()->InputBlocker->activeSelf()) << "touches are held while the popup fades in";
    RunFor(0.25f);
    EXPECT_FLOAT_EQ(master->alpha, 1.0f);
    EXPECT_FALSE(Popups()->InputBlocker->activeSelf());

    // Outside the card, on the card and where the screen's button lies: nothing reaches the screen.
    Tap({20, 20});
    Tap(Centre());
    EXPECT_EQ(behindClicks, 1);

    // The continue button closes it; after the fade the screen takes touches again.
    Tap(CentreOf(Current()->ContinueButton));
    EXPECT_TRUE(Popups()->IsPopupActive()) << "closing waits for the fade";
    RunFor(0.6f);
    EXPECT_FALSE(Popups()->IsPopupActive());
    EXPECT_FALSE(master->node()->activeSelf());
    Tap(Centre());
    EXPECT_EQ(behindClicks, 2);
}

TEST_F(PopupManagerTest, BackKeyCancelsWhenItCanOtherwiseContinues)
{
    struct Case {
        const char* name;
        bool withConfirmAndCancel;
        bool withContinue;
        const char* expected; // the action the back key runs, "" for none
    };
    const Case cases[] = {
        {"confirm and cancel", true, false, "cancel"},
        {"continue", false, true, "continue"},
        {"no action", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that an action run in one case cannot count for the next.
        std::string ran;
        if (c.withConfirmAndCancel)
            Popups()->Show("popup_hint_title", "popup_hint_body", [&] { ran += "confirm"; }, [&] { ran += "cancel"; });
        else if (c.withContinue)
            Popups()->Show("popup_hint_title", "popup_hint_body", [&] { ran += "continue"; });
        else
            Popups()->Show("popup_hint_title", "popup_hint_body");
        RunFor(0.3f);
        Node* popupNode = Popups()->CurrentPopup()->node();
        // A weak pointer watches the node without keeping it alive. The raw pointer could not tell
        // afterwards whether the object still exists.
        std::weak_ptr<void> popupAlive = popupNode->Lifetime();

        Popups()->CurrentPopup()->OnAndroidBack();
        // The popup's fade ends between 0.1 and 0.25 seconds after the key press. The action has
        // not run at the first check, and has run with the popup gone at the second.
        RunFor(0.1f);
        EXPECT_EQ(ran, "") << "the action waits until the popup has faded out";
        RunFor(0.15f);
        EXPECT_EQ(ran, c.expected);
        EXPECT_EQ(Popups()->CurrentPopup(), nullptr);
        EXPECT_FALSE(Popups()->IsPopupActive());
        EXPECT_TRUE(popupAlive.expired()) << "a closed popup's object is destroyed";
        // Lets the dimming finish its own fade before the next case opens a popup.
        RunFor(0.3f);
    }
}

TEST_F(PopupManagerTest, ASecondBackPressWhileClosingRunsTheActionOnce)
{
    int cancels = 0;
    Popups()->Show("popup_hint_title", "popup_hint_body", [] {}, [&] { ++cancels; });
    RunFor(0.3f);
    Popup* popup = Popups()->CurrentPopup();
    // The popup is destroyed only after its fade, so the pointer is still good one frame later,
    // when the second press arrives.
    popup->OnAndroidBack();
    Frame();
    popup->OnAndroidBack();
    RunFor(0.6f);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(Popups()->IsPopupActive());
}

TEST_F(PopupManagerTest, ClosingTheLastPopupFadesTheDimmingOutAfterThePopup)
{
    Popups()->Show("popup_hint_title", "popup_hint_body");
    RunFor(0.3f);
    engine::Log::ClearCaptured();
    Current()->ContinueClicked();
    // A quarter second in, the popup is gone and the dimming has begun to fade but not ended. At
    // 0.45 seconds both are over and touches are released.
    RunFor(0.25f);
    EXPECT_TRUE(engine::Log::CapturedContains("PopupMasterFade fading out"));
    EXPECT_FALSE(engine::Log::CapturedContains("PopupMasterFade faded out"));
    EXPECT_TRUE(Popups()->InputBlocker->activeSelf());
    RunFor(0.2f);
    EXPECT_TRUE(engine::Log::CapturedContains("PopupMasterFade faded out"));
    EXPECT_FALSE(Popups()->InputBlocker->activeSelf());
    EXPECT_FALSE(Popups()->PopupMasterFade->node()->activeSelf());
    EXPECT_FALSE(Popups()->PopupMasterFade->blocksRaycasts);
}

TEST_F(PopupManagerTest, ACloseCallbackThatOpensTheNextPopupKeepsTheDimmingUp)
{
    PopupManager* popups = Popups();
    // The callback opens the second popup while the first is being closed. Its title and body keys
    // are swapped, so the title checked at the end can belong only to the second popup.
    popups->Show("popup_hint_title", "popup_hint_body",
                 [popups] { popups->Show("popup_hint_body", "popup_hint_title", [] {}, [] {}); });
    RunFor(0.3f);
    GenericPopup* first = Current();
    engine::Log::ClearCaptured();
    first->ContinueClicked();
    RunFor(0.21f); // the first popup has faded out and the callback has opened the second

    GenericPopup* second = Current();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_TRUE(popups->IsPopupActive());
    engine::CanvasGroup* container = popups->PopupContainerFade;
    EXPECT_LT(container->alpha, 0.5f) << "the new popup starts transparent";
    // The lowest value over 20 frames, a third of a second, catches a dip of a single frame that a
    // check at the end would miss.
    float lowestMaster = 1;
    for (int i = 0; i < 20; ++i) {
        Frame();
        lowestMaster = std::min(lowestMaster, popups->PopupMasterFade->alpha);
    }
    EXPECT_FLOAT_EQ(lowestMaster, 1.0f);
    EXPECT_FLOAT_EQ(container->alpha, 1.0f);
    EXPECT_FALSE(engine::Log::CapturedContains("PopupMasterFade fading out"));
    EXPECT_EQ(second->Title->text, "ONE TILE WILL BE PUT BACK IN ITS PLACE.");
}

TEST_F(PopupManagerTest, WaitForCloseEndsInTheFirstFrameWithoutAPopup)
{
    Popups()->Show("popup_hint_title", "popup_hint_body");
    // The wait starts while the popup is open and has to outlast half a second in which nothing
    // closes it.
    engine::RoutineHandle waiting = Popups()->StartRoutine(Popups()->WaitForClose());
    RunFor(0.5f);
    EXPECT_TRUE(waiting.IsRunning());
    Current()->ContinueClicked();
    // The wait is still on at 0.15 seconds and over at 0.25. It follows the popup itself, not the
    // dimming, which is still fading then.
    RunFor(0.15f);
    EXPECT_TRUE(waiting.IsRunning());
    RunFor(0.1f);
    EXPECT_FALSE(waiting.IsRunning());
}

} // namespace
