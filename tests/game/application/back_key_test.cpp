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
#include "lib/game/board_input_manager.h"
#include "lib/game/game_manager.h"
#include "lib/ui/base_screen.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_state.h"

namespace {

using vantor::application::ApplicationManager;
using vantor::application::IBackKeyMenus;
using vantor::application::VantorKeyboardAndAndroidButtonHandler;

class ProbePopup : public spectrel::ui::Popup {
public:
    int backs = 0;
    void OnAndroidBack() override { ++backs; }
};

struct FakeMenus : IBackKeyMenus {
    bool options = false, title = false, cutscene = false, game = false;
    int closedOptions = 0, cutsceneNexts = 0, gameMenus = 0, quitPopups = 0;
    bool IsOptionsScreenOpen() override { return options; }
    void CloseOptionsScreen() override { ++closedOptions; }
    bool IsTitleScreenShowing() override { return title; }
    bool IsClusterCutsceneActive() override { return cutscene; }
    void OnCutsceneNext() override { ++cutsceneNexts; }
    bool IsGameScreenShowing() override { return game; }
    void OpenGameMenu() override { ++gameMenus; }
    void ShowQuitPopup() override { ++quitPopups; }
};

enum class Outcome { Quit, Popup, CloseOptions, CutsceneNext, GameMenu, HeaderBack, QuitPopup, Nothing };

struct Case {
    const char* name;
    bool ready = true;
    bool blocker = false;
    bool popup = false;
    bool options = false;
    bool title = false;
    bool cutscene = false;
    bool game = false;
    bool inputEnabled = true;
    bool header = false;
    Outcome expected = Outcome::Nothing;
};

class BackKeyTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Platform::ClearQuitRequest();
        engine::Log::SetEchoToStderr(false);

        app = engine::Node::Create("ApplicationManager")->AddComponent<ApplicationManager>();
        handler = engine::Node::Create("BackKey")->AddComponent<VantorKeyboardAndAndroidButtonHandler>();
        auto* gameNode = engine::Node::Create("GameManager");
        input = gameNode->AddComponent<spectrel::game::BoardInputManager>();
        gameNode->AddComponent<spectrel::game::GameManager>()->BoardInputManager = input;

        canvas = spectrel::ui::MenuCanvas::Build();
        popup = engine::Node::Create("ProbePopup", canvas.PopupManager->PopupContainer->node())->AddComponent<ProbePopup>();
        popup->node()->SetActive(false);
        canvas.Activate();
        canvas.MenuHeader->SetBackButtonAction([this] { ++headerBacks; });
        IBackKeyMenus::SetInstance(&menus);
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Platform::ClearQuitRequest();
    }
    void Frame()
    {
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
            ASSERT_EQ(canvas.PopupManager->CurrentPopup(), popup);
        }
        menus.options = c.options;
        menus.title = c.title;
        menus.cutscene = c.cutscene;
        menus.game = c.game;
        input->InputEnabled = c.inputEnabled;
        if (c.header) canvas.MenuHeader->Show(true, false, false, 0);
    }
    Outcome Observed() const
    {
        int seen = int(engine::Platform::QuitRequested()) + popup->backs + menus.closedOptions + menus.cutsceneNexts +
                   menus.gameMenus + headerBacks + menus.quitPopups;
        EXPECT_LE(seen, 1) << "the back key did more than one thing";
        if (engine::Platform::QuitRequested()) return Outcome::Quit;
        if (popup->backs) return Outcome::Popup;
        if (menus.closedOptions) return Outcome::CloseOptions;
        if (menus.cutsceneNexts) return Outcome::CutsceneNext;
        if (menus.gameMenus) return Outcome::GameMenu;
        if (headerBacks) return Outcome::HeaderBack;
        if (menus.quitPopups) return Outcome::QuitPopup;
        return Outcome::Nothing;
    }

    ApplicationManager* app = nullptr;
    VantorKeyboardAndAndroidButtonHandler* handler = nullptr;
    spectrel::game::BoardInputManager* input = nullptr;
    spectrel::ui::MenuCanvas canvas;
    ProbePopup* popup = nullptr;
    FakeMenus menus;
    int headerBacks = 0;
};

TEST_P(BackKeyTest, FirstMatchingRuleDecides)
{
    const Case& c = GetParam();
    Arrange(c);
    handler->HandleAndroidBackPressed();
    EXPECT_EQ(int(Observed()), int(c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BackKeyTest,
    ::testing::Values(
        Case{.name = "NotReadyQuitsEvenWithPopup", .ready = false, .popup = true, .expected = Outcome::Quit},
        Case{.name = "BlockerSwallowsKey", .blocker = true, .popup = true, .title = true, .expected = Outcome::Nothing},
        Case{.name = "PopupOverGameScreen", .popup = true, .game = true, .expected = Outcome::Popup},
        Case{.name = "PopupOverTitle", .popup = true, .title = true, .expected = Outcome::Popup},
        Case{.name = "OptionsBeforeTitle", .options = true, .title = true, .expected = Outcome::CloseOptions},
        Case{.name = "TitleAsksBeforeQuitting", .title = true, .header = true, .expected = Outcome::QuitPopup},
        Case{.name = "CutsceneNext", .cutscene = true, .game = true, .expected = Outcome::CutsceneNext},
        Case{.name = "GameScreenOpensMenu", .game = true, .header = true, .expected = Outcome::GameMenu},
        Case{.name = "GameScreenInputOff", .game = true, .inputEnabled = false, .header = true,
             .expected = Outcome::Nothing},
        Case{.name = "HeaderBack", .header = true, .expected = Outcome::HeaderBack},
        Case{.name = "NothingShowing", .expected = Outcome::Nothing}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(BackKeyTest, EscapeDownInAFrameReachesTheRuleOnce)
{
    Case c;
    c.title = true;
    Arrange(c);
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    Frame();
    EXPECT_EQ(menus.quitPopups, 1);

    // Held down, the key is not pressed again.
    Frame();
    EXPECT_EQ(menus.quitPopups, 1);
}

TEST_F(BackKeyTest, EscapeQuitsWithoutMenusAndAsksWithThem)
{
    handler->HandleEscapePressed();
    EXPECT_FALSE(engine::Platform::QuitRequested());
    EXPECT_EQ(menus.quitPopups, 1);

    IBackKeyMenus::SetInstance(nullptr);
    handler->HandleEscapePressed();
    EXPECT_TRUE(engine::Platform::QuitRequested());
}

} // namespace
