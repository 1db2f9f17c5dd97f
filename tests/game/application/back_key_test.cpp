// The back key: one rule, first match wins, over the real screen and popup managers.
#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "game/application/application_manager.h"
#include "game/application/vantor_keyboard_and_android_button_handler.h"
#include "lib/ui/base_screen.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_state.h"

namespace {

using vantor::application::ApplicationManager;
using vantor::application::VantorKeyboardAndAndroidButtonHandler;

// Checks who gets the back key when several takers are present. A Case describes one situation,
// Arrange builds it on a real MenuCanvas, the handler is called, and Observed turns the probes'
// counters and the quit flag into a single Outcome. The probes count how often they were asked,
// and a screen also says whether it takes the key, so a refusal can be told from not being asked.
// Two more tests cover the Escape key, one through real input frames and one by calling the
// handler.
class ProbePopup : public spectrel::ui::Popup {
public:
    int backs = 0;
    void OnAndroidBack() override { ++backs; }
};

// A screen that takes the key or lets it pass, as the title, the map's cut-scene or the game screen do.
class ProbeScreen : public spectrel::ui::BaseScreen {
public:
    bool takes = false;
    int backs = 0;
    bool HandleBack() override
    {
        ++backs;
        return takes;
    }
};

enum class Outcome { Quit, Popup, LowerScreen, UpperScreen, HeaderBack, Nothing };

// Which screens show and whether each takes the key; the upper one draws over the lower.
enum class Shows { None, Lower, Upper, Both };

// The defaults describe a ready application with nothing showing, so a row names only what
// differs. The rows use designated initialisers, which must follow the order of these fields.
struct Case {
    const char* name;
    bool ready = true;
    bool blocker = false;
    bool popup = false;
    Shows shows = Shows::None;
    bool lowerTakes = true;
    bool upperTakes = true;
    bool header = false;
    bool lowerIsOptions = false; // the lower screen is the options, asked before any other screen
    Outcome expected = Outcome::Nothing;
};

class BackKeyTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        // The quit request is cleared separately, before and after a test, so that one test's quit
        // is not seen by another.
        engine::testing::ResetEngineState();
        engine::Platform::ClearQuitRequest();
        engine::Log::SetEchoToStderr(false);

        app = engine::Node::Create("ApplicationManager")->AddComponent<ApplicationManager>();
        handler = engine::Node::Create("BackKey")->AddComponent<VantorKeyboardAndAndroidButtonHandler>();
        // Stands in for the quit question and only counts it, so a test can tell being asked from
        // quitting.
        handler->AskToQuit = [this] { ++quitQuestions; };

        canvas = spectrel::ui::MenuCanvas::Build();
        popup = engine::Node::Create("ProbePopup", canvas.PopupManager->PopupContainer->node())->AddComponent<ProbePopup>();
        popup->node()->SetActive(false);
        lower = engine::Node::Create("Lower", canvas.ScreensContainer)->AddComponent<ProbeScreen>();
        // Created after the lower screen in the same container, which makes it the later sibling
        // and so the one drawn on top.
        upper = engine::Node::Create("Upper", canvas.ScreensContainer)->AddComponent<ProbeScreen>();
        // Activated only once the popup and both screens hang in the canvas.
        canvas.Activate();
        canvas.MenuHeader->SetBackButtonAction([this] { ++headerBacks; });
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Platform::ClearQuitRequest();
    }
    void Frame()
    {
        // Input goes first, so a key injected before this call counts as pressed in the frame that
        // is stepped next.
        engine::Input::BeginFrame();
        engine::StepFrame(1.0f / 60);
        engine::FinishFrame();
    }
    void Arrange(const Case& c)
    {
        app->IsReady = c.ready;
        canvas.ScreenManager->InputBlocker->SetActive(c.blocker);
        if (c.popup) {
            canvas.PopupManager->Show(popup);
            // A failed check here leaves only Arrange, not the test that called it.
            ASSERT_EQ(canvas.PopupManager->CurrentPopup(), popup);
        }
        lower->node()->SetActive(c.shows == Shows::Lower || c.shows == Shows::Both);
        upper->node()->SetActive(c.shows == Shows::Upper || c.shows == Shows::Both);
        canvas.ScreenManager->OptionsScreen = c.lowerIsOptions ? lower : nullptr;
        lower->takes = c.lowerTakes;
        upper->takes = c.upperTakes;
        if (c.header) canvas.MenuHeader->Show(true, false, false, 0);
    }
    Outcome Observed() const
    {
        // A screen counts only if it was asked and took the key. With an upper screen that
        // declines and a lower one that takes, upper has backs 1 but does not count, so the sum is
        // 1 and the outcome is LowerScreen.
        const bool lowerTook = lower->backs && lower->takes, upperTook = upper->backs && upper->takes;
        // The sum catches a key that acts twice, which the returns below would hide by reporting
        // only the first match.
        int seen = int(engine::Platform::QuitRequested()) + popup->backs + int(lowerTook) + int(upperTook) + headerBacks;
        EXPECT_LE(seen, 1) << "the back key did more than one thing";
        if (engine::Platform::QuitRequested()) return Outcome::Quit;
        if (popup->backs) return Outcome::Popup;
        if (upperTook) return Outcome::UpperScreen;
        if (lowerTook) return Outcome::LowerScreen;
        if (headerBacks) return Outcome::HeaderBack;
        return Outcome::Nothing;
    }

    ApplicationManager* app = nullptr;
    VantorKeyboardAndAndroidButtonHandler* handler = nullptr;
    spectrel::ui::MenuCanvas canvas;
    ProbePopup* popup = nullptr;
    ProbeScreen* lower = nullptr;
    ProbeScreen* upper = nullptr;
    int headerBacks = 0;
    int quitQuestions = 0;
};

TEST_P(BackKeyTest, FirstMatchingRuleDecides)
{
    const Case& c = GetParam();
    Arrange(c);
    handler->HandleAndroidBackPressed();
    EXPECT_EQ(int(Observed()), int(c.expected)) << c.name;
}

// Most rows put several takers in place at once, so the expected outcome proves the order and not
// just that a taker works. With the blocker on, popup, screens and header are all there and none
// may react. The last argument turns the row's name into the test's name, so names must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, BackKeyTest,
    ::testing::Values(
        Case{.name = "NotReadyQuitsEvenWithPopup", .ready = false, .popup = true, .expected = Outcome::Quit},
        Case{.name = "BlockerSwallowsKey", .blocker = true, .popup = true, .shows = Shows::Both, .header = true,
             .expected = Outcome::Nothing},
        Case{.name = "PopupBeforeScreens", .popup = true, .shows = Shows::Both, .expected = Outcome::Popup},
        Case{.name = "TopmostScreenFirst", .shows = Shows::Both, .header = true, .expected = Outcome::UpperScreen},
        Case{.name = "OptionsBeforeTopmostScreen", .shows = Shows::Both, .header = true, .lowerIsOptions = true,
             .expected = Outcome::LowerScreen},
        Case{.name = "DecliningOptionsPassToTheScreens", .shows = Shows::Both, .lowerTakes = false, .header = true,
             .lowerIsOptions = true, .expected = Outcome::UpperScreen},
        Case{.name = "DecliningScreenPassesDown", .shows = Shows::Both, .upperTakes = false, .header = true,
             .expected = Outcome::LowerScreen},
        Case{.name = "HeaderWhenNoScreenTakes", .shows = Shows::Both, .lowerTakes = false, .upperTakes = false,
             .header = true, .expected = Outcome::HeaderBack},
        Case{.name = "HiddenScreenIsNotAsked", .shows = Shows::Lower, .lowerTakes = false, .header = true,
             .expected = Outcome::HeaderBack},
        Case{.name = "NothingShowing", .expected = Outcome::Nothing}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Runs without a parameter although the fixture is parameterised, so GetParam must not be used
// here or in the fixture's SetUp.
TEST_F(BackKeyTest, EscapeDownInAFrameReachesTheRuleOnce)
{
    Case c;
    c.shows = Shows::Lower;
    Arrange(c);
    // The key stays down after this call, as no release is injected. The first frame sees it go
    // down and the second sees it held, so the count stays at 1.
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    Frame();
    EXPECT_EQ(lower->backs, 1);

    // Held down, the key is not pressed again.
    Frame();
    EXPECT_EQ(lower->backs, 1);
}

TEST_F(BackKeyTest, EscapeQuitsWithoutMenusAndAsksWithThem)
{
    handler->HandleEscapePressed();
    EXPECT_FALSE(engine::Platform::QuitRequested());
    EXPECT_EQ(quitQuestions, 1);

    // With no question to ask, the handler requests the quit directly.
    handler->AskToQuit = nullptr;
    handler->HandleEscapePressed();
    EXPECT_TRUE(engine::Platform::QuitRequested());
}

} // namespace
