// The end sequence's tunnel: icons the camera passes come back further on, invisible, and fade in
// as the camera closes on them again; the stages speed it up.
#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/scene/node.h"
#include "engine/ui/image.h"
#include "game/menu/end/all_levels_complete.h"
#include "lib/ui/ui_factory.h"
#include "tests/support/engine_state.h"

namespace {

using vantor::menu::end::AllLevelsCompleteView;

class TunnelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Node* root = spectrel::ui::UiFactory::Stretch("Tunnel", nullptr);
        view = root->AddComponent<AllLevelsCompleteView>();
        view->Container = root;
        for (float z : {5.0f, 250.0f}) {
            engine::Node* node = spectrel::ui::UiFactory::Anchored("Icon", root, {0.5f, 0.5f}, {20, 20});
            engine::Image* icon = node->AddComponent<engine::Image>();
            view->Icons.push_back(icon);
            view->IconRadialFractions[icon] = 0;
            view->IconZ[icon] = z;
        }
        view->IsAnimating = true;
        view->Advance(); // stage 0: fade distance 300, speed 10 at once
    }
    void TearDown() override { engine::testing::ResetEngineState(); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            engine::StepFrame(0.1f);
            engine::FinishFrame();
        }
    }
    AllLevelsCompleteView* view = nullptr;
};

TEST_F(TunnelTest, AnIconBehindTheCameraReappearsTenRingsOnAtOpacityZeroAndFadesIn)
{
    engine::Image* passed = view->Icons[0];
    engine::Image* ahead = view->Icons[1];
    Frames(10); // the camera moves 10 units: past the first icon
    EXPECT_FLOAT_EQ(view->IconZ[passed], 5 + 10 * view->RingSeparation);
    EXPECT_FLOAT_EQ(passed->color.a, 0) << "it comes back invisible";
    EXPECT_NEAR(ahead->color.a, 1 - (250 - view->CameraZ) / 300, 0.02f) << "farther icons are fainter";
    const float before = view->Icons[0]->color.a;
    Frames(350); // 350 units on: within the fade distance of its new place
    EXPECT_GT(passed->color.a, before + 0.1f) << "it fades in as the camera approaches";
    EXPECT_FLOAT_EQ(view->IconZ[passed], 5 + 10 * view->RingSeparation) << "it jumps only once";
}

TEST_F(TunnelTest, StagesRaiseSpeedFadeAndFieldOfViewToTheirTargets)
{
    for (int stage = 1; stage <= 4; ++stage) view->Advance();
    EXPECT_EQ(view->Stage, 5);
    EXPECT_FLOAT_EQ(view->TargetCameraSpeed, 100);
    EXPECT_FLOAT_EQ(view->TargetCameraFov, 155);
    EXPECT_FLOAT_EQ(view->TargetFadeDistance, 900);
    view->Advance(); // later stages change nothing
    EXPECT_FLOAT_EQ(view->TargetCameraSpeed, 100);
    Frames(200);
    EXPECT_NEAR(view->CameraSpeed, 100, 0.5f);
    EXPECT_NEAR(view->CameraFov, 155, 0.5f);
}

} // namespace
