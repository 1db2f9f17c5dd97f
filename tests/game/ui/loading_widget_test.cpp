/*
 * Checks the start-up loading display: its row of stage dots, its spinner and the black fade at
 * both ends. A widget is built, stages are reported through Advance, and Finish is awaited as a
 * routine that fades out and then hides the widget. Frames are stepped by hand at a fixed length,
 * so fades, rotation and routines progress only when a test calls Frame.
 */
#include "game/ui/loading_widget.h"

#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "tests/support/engine_state.h"

using vantor::ui::LoadingWidget;

namespace {

constexpr float Dt = 1.0f / 60;

class LoadingWidgetTest : public ::testing::Test {
protected:
    // Engine state and the log are shared by the whole process, so both are reset before each
    // test, and TearDown puts the log settings back for whatever runs next.
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(false);
        engine::Log::SetEchoToStderr(true);
    }
    static void Frame()
    {
        engine::StepFrame(Dt);
        engine::FinishFrame();
    }
};

TEST_F(LoadingWidgetTest, SevenDotsMakeACentredRowAndEachStageLightsOneMore)
{
    LoadingWidget* widget = LoadingWidget::Build(7);
    ASSERT_EQ(widget->Dots.size(), 7u);
    // Dots stand 20 apart around the middle one: x = (i - 3) * 20, so dot 0 is at -60 and dot 3 at
    // 0.
    const float expectedX[] = {-60, -40, -20, 0, 20, 40, 60};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(widget->Dots[i]->localPosition().x, expectedX[i]);
        EXPECT_FLOAT_EQ(widget->Dots[i]->localPosition().y, -10.0f) << "y is kept";
        EXPECT_FALSE(widget->Dots[i]->activeSelf());
    }
    const char* stages[] = {"Platform", "Session", "Localisation", "Data", "Scene", "Audio", "Monetization"};
    for (int stage = 0; stage < 7; ++stage) {
        widget->Advance(stage, stages[stage]);
        // Dots of earlier stages stay lit: at stage 2, dots 0 to 2 are on and 3 to 6 are off.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(widget->Dots[i]->activeSelf(), i <= stage) << "stage " << stage;
    }
    EXPECT_TRUE(engine::Log::CapturedContains("LoadingWidget (0) Platform"));
    EXPECT_TRUE(engine::Log::CapturedContains("LoadingWidget (6) Monetization"));

    widget->Advance(7, "Extra"); // no such dot: logged, nothing else
    EXPECT_TRUE(engine::Log::CapturedContains("LoadingWidget: no dot for stage 7"));
}

TEST_F(LoadingWidgetTest, ComesOutOfBlackTurnsAndGoesBackToBlackBeforeItGoes)
{
    LoadingWidget* widget = LoadingWidget::Build(7);
    EXPECT_EQ(widget->Fader->color, engine::Color::black());
    // It survives the switch to the menu scene.
    engine::SceneManager::RegisterScene(1, "Menu", [] {});
    engine::SceneManager::LoadScene(1);
    ASSERT_FALSE(widget->node()->IsDestroyed());

    const float startAngle = widget->Spinner->localEulerAngles().z;
    // Fifteen frames of 1/60 s make a quarter of a second, by which time the fade from black must
    // be over.
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_NEAR(widget->Fader->color.a, 0.0f, 1e-4f);
    const float turned = widget->Spinner->localEulerAngles().z - startAngle;
    // Turning clockwise lowers the z angle, and a negative difference is brought back up by 360.
    // At a speed of 120 degrees a second, for example, a quarter of a second turns 30 degrees and
    // reads as 330.
    EXPECT_NEAR(turned < 0 ? turned + 360 : turned, 360 - 15 * Dt * widget->RotationSpeed, 0.05f)
        << "turns clockwise at its rotation speed";

    // Finish is awaited from another routine, as the start-up sequence does.
    engine::Node* owner = engine::Node::Create("Main");
    engine::Component* main = owner->AddComponent<engine::Component>();
    // The widget is passed as a parameter because the coroutine keeps its own copy of it. A
    // capture would belong to the temporary lambda, which is gone by the time the routine resumes.
    engine::RoutineHandle finishing = main->StartRoutine([](LoadingWidget* w) -> engine::Routine {
        co_await w->Finish();
    }(widget));
    // No frame has run yet, so StartRoutine must execute the routine up to its first wait
    // immediately.
    EXPECT_TRUE(engine::Log::CapturedContains("LoadingWidget.finish"));
    EXPECT_TRUE(widget->node()->activeSelf()) << "it yields one frame first";
    Frame();
    EXPECT_GT(widget->Fader->color.a, 0.0f) << "fading back to black";
    EXPECT_FALSE(widget->node()->activeSelf());
    EXPECT_TRUE(finishing.IsRunning()) << "one more frame passes after the widget goes";
    Frame();
    EXPECT_FALSE(finishing.IsRunning());
}

} // namespace
