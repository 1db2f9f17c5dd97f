/*
 * Checks the menu header's fades, its back button and its experience counter on the real menu
 * canvas. The header as a whole fades through its own CanvasGroup, while the counter has a second
 * one and can fade by itself. Each test steps game time and looks at alpha and active state
 * partway through a fade and after it, because a node is switched off late or, for the header
 * itself, not at all.
 */
#include "lib/ui/menu_header.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/label.h"
#include "tests/lib/ui/menu_fixture.h"

using namespace spectrel::ui;
using engine::Node;

namespace {

class MenuHeaderTest : public spectrel::ui::testing::MenuFixture {
protected:
    MenuHeader* header = nullptr;
    void SetUp() override
    {
        MenuFixture::SetUp();
        BuildMenu();
        header = menu.MenuHeader;
    }
    static float Alpha(Node* n) { return n->GetComponent<engine::CanvasGroup>()->alpha; }
};

TEST_F(MenuHeaderTest, ShowFadesInWithTheChosenElementsAndHideFadesOutButStaysActive)
{
    // The three flags choose the back button, the experience counter and the divider, in that
    // order; the last value is the fade time. At 0.1 of 0.5 seconds alpha lies between its ends,
    // and 0.45 more passes the end.
    header->Show(true, false, true, 0.5f);
    EXPECT_TRUE(header->IsShowing());
    EXPECT_TRUE(header->node()->activeSelf());
    RunFor(0.1f);
    EXPECT_GT(header->CanvasGroup->alpha, 0.0f);
    EXPECT_LT(header->CanvasGroup->alpha, 1.0f);
    RunFor(0.45f);
    EXPECT_FLOAT_EQ(header->CanvasGroup->alpha, 1.0f);
    EXPECT_TRUE(header->BackButton->node()->activeSelf());
    EXPECT_FALSE(header->XpCounter->activeSelf());
    EXPECT_TRUE(header->DecoDivider->activeSelf());
    EXPECT_TRUE(header->CanvasGroup->blocksRaycasts);

    header->Hide();
    EXPECT_FALSE(header->IsShowing());
    EXPECT_FALSE(header->CanvasGroup->blocksRaycasts) << "a hidden header takes no touches";
    RunFor(0.55f);
    EXPECT_FLOAT_EQ(header->CanvasGroup->alpha, 0.0f);
    EXPECT_TRUE(header->node()->activeSelf());
}

TEST_F(MenuHeaderTest, ElementsFadeInAndOutAndAShowDuringAHideWins)
{
    header->Show(false, false, false, 0);
    RunFor(0.3f);
    Node* xp = header->XpCounter;
    ASSERT_FALSE(xp->activeSelf());

    // The counter is switched on at once with alpha 0 and then fades in. Going out runs the other
    // way: it stays active until its fade has ended, between 0.1 and 0.25 seconds later.
    header->SetXpVisible(true);
    EXPECT_TRUE(xp->activeSelf());
    EXPECT_FLOAT_EQ(Alpha(xp), 0.0f);
    RunFor(0.25f);
    EXPECT_FLOAT_EQ(Alpha(xp), 1.0f);

    header->SetXpVisible(false);
    RunFor(0.1f);
    EXPECT_TRUE(xp->activeSelf()) << "still fading out";
    RunFor(0.15f);
    EXPECT_FALSE(xp->activeSelf());

    // Shown again halfway through fading out: it ends up shown, not switched off by the old fade.
    header->SetXpVisible(true);
    RunFor(0.25f);
    header->SetXpVisible(false);
    RunFor(0.1f);
    header->SetXpVisible(true);
    RunFor(0.3f);
    EXPECT_TRUE(xp->activeSelf());
    EXPECT_FLOAT_EQ(Alpha(xp), 1.0f);
}

TEST_F(MenuHeaderTest, ForceBackPressesOnlyAShownBackButtonAndTheLatestActionIsTheOneRun)
{
    std::string ran;
    // Setting an action replaces the one before it, so "first" is never run.
    header->SetBackButtonAction([&] { ran += "first "; });
    header->SetBackButtonAction([&] { ran += "second "; });
    header->Show(false, true, true, 0);
    RunFor(0.3f);
    header->ForceBack();
    EXPECT_EQ(ran, "") << "the back button is hidden";
    header->SetBackButtonVisible(true);
    header->ForceBack();
    EXPECT_EQ(ran, "second ");
}

TEST_F(MenuHeaderTest, TheCounterShowsTheExperienceAsADecimalNumber)
{
    int xp = 7;
    // The source is read when UpdateXp() is called, so a changed value shows only after the next
    // call. A number passed in is shown instead of the source: 0 appears although the source gives
    // 1234.
    header->XpSource = [&] { return xp; };
    header->UpdateXp();
    EXPECT_EQ(header->XpLabel->text, "7");
    xp = 1234;
    header->UpdateXp();
    EXPECT_EQ(header->XpLabel->text, "1234");
    header->UpdateXp(0);
    EXPECT_EQ(header->XpLabel->text, "0");
}

} // namespace
