// "Leave Vantor?" answered yes: the desktop quits; a page, which cannot close its tab, stays on the
// title with the question closed and the frames going on.
#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "game/menu/options/quit_popup.h"
#include "lib/ui/base_screen.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/popup_manager.h"
#include "tests/support/engine_state.h"

namespace {

// Runs one scenario twice, with quitting allowed and with it forbidden, and compares the
// platform's quit flag with that setting. Each case starts on a freshly built menu canvas, since
// the popup manager found there is how the test sees which question is open. Time moves only when
// the test steps frames, so showing and closing are each followed by a run of them.
class QuitPopupTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        // The request is static state: one left over from the Desktop case would make the Page
        // case fail.
        engine::Platform::ClearQuitRequest();
        engine::Log::SetEchoToStderr(false);
        canvas = spectrel::ui::MenuCanvas::Build();
        canvas.Activate();
        quit = engine::Node::Create("QuitPopup")->AddComponent<vantor::menu::options::QuitPopup>();
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Platform::ClearQuitRequest();
        engine::Log::SetEchoToStderr(true);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            engine::StepFrame(1.0f / 30);
            engine::FinishFrame();
        }
    }

    spectrel::ui::MenuCanvas canvas;
    vantor::menu::options::QuitPopup* quit = nullptr;
};

TEST_P(QuitPopupTest, YesQuitsOnlyWhereTheGameCanQuit)
{
    const bool canQuit = GetParam();
    quit->CanQuit = canQuit;
    quit->Show();
    // 30 steps of 1/30 s give the popup one second of game time to become current.
    Frames(30);
    spectrel::ui::Popup* asked = canvas.PopupManager->CurrentPopup();
    ASSERT_NE(asked, nullptr) << "the question shows";
    engine::Node* yes = asked->node()->Find("ConfirmButton");
    // Fallback when Find returns null: go through the popup's buttons by node name; with several
    // matches the last one wins.
    if (yes == nullptr)
        for (engine::Button* button : asked->node()->GetComponentsInChildren<engine::Button>(true))
            if (button->node()->name == "ConfirmButton") yes = button->node();
    ASSERT_NE(yes, nullptr);
    yes->GetComponent<engine::Button>()->onClick.Invoke();
    Frames(60);
    // Checked both ways: with false, a quit request fails the test.
    EXPECT_EQ(engine::Platform::QuitRequested(), canQuit);
    EXPECT_EQ(canvas.PopupManager->CurrentPopup(), nullptr) << "the question closed";
}

INSTANTIATE_TEST_SUITE_P(Platforms, QuitPopupTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Desktop" : "Page"; });

} // namespace
