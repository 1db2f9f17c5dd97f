// The safe area: the 2:1 cut, fitting the menu content into it, and the camera and point helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "lib/application/safe_area.h"
#include "tests/game/application/startup_fixture.h"

namespace {

using spectrel::application::SafeArea;

// The parts that a scene would normally connect are wired by hand. SafeArea's Camera is left
// unset, so a test that needs it assigns it first.
class SafeAreaTest : public startuptest::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        engine::Node* canvasNode = engine::Node::Create("Canvas");
        canvasNode->AddComponent<engine::RectTransform>();
        scaler = canvasNode->AddComponent<engine::CanvasScaler>();
        canvas = canvasNode->AddComponent<engine::Canvas>();
        engine::Node* contentNode = engine::Node::Create("Content", canvasNode);
        content = contentNode->AddComponent<engine::RectTransform>();
        // A stretched rectangle takes its size from the parent, so the sizeDelta checked later is
        // the difference from the canvas size and 0 means equal.
        content->SetStretch();
        engine::Node* cameraNode = engine::Node::Create("Camera");
        camera = cameraNode->AddComponent<engine::Camera>();
        engine::Camera::SetMain(camera);
        safeArea = engine::Node::Create("SafeArea")->AddComponent<SafeArea>();
        safeArea->Canvas = canvas;
        safeArea->CanvasScaler = scaler;
        safeArea->Content = content;
    }
    engine::CanvasScaler* scaler = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* content = nullptr;
    engine::Camera* camera = nullptr;
    SafeArea* safeArea = nullptr;
};

// The height is limited to twice the width and the excess is taken equally from both ends. In the
// second row 2300 - 2160 = 140, so y moves by 70 from 60 to 130. In the last, 2 * 1040 = 2080
// leaves 320, so y becomes 160 while x stays at 20.
TEST_F(SafeAreaTest, TallAreasAreCutToTwoToOneAroundTheirMiddle)
{
    struct Row {
        engine::Rect screenArea;
        engine::Rect expected;
    };
    const Row rows[] = {
        {{0, 0, 1080, 2400}, {0, 120, 1080, 2160}},    // 2.22: cut
        {{0, 60, 1080, 2300}, {0, 130, 1080, 2160}},   // the cut keeps the area's own offset
        {{0, 0, 1080, 2160}, {0, 0, 1080, 2160}},      // exactly 2:1 stays
        {{0, 0, 1080, 1920}, {0, 0, 1080, 1920}},      // wider than 2:1 stays
        {{20, 0, 1040, 2400}, {20, 160, 1040, 2080}},
    };
    for (const Row& row : rows) {
        engine::Screen::SetCustomSafeArea(row.screenArea);
        const engine::Rect area = safeArea->GetSafeArea();
        EXPECT_EQ(area, row.expected) << area.x << "," << area.y << " " << area.width << "x" << area.height;
    }
}

TEST_F(SafeAreaTest, EditorUsesTheCustomAreaOnlyWhenAskedTo)
{
    spectrel::application::SetActivePlatformKey(spectrel::application::PlatformKey::Editor);
    // This small area is a decoy: if it were used, neither expectation below could hold.
    engine::Screen::SetCustomSafeArea({0, 0, 100, 100}); // the device's area is not used in the editor
    safeArea->Camera = camera;
    safeArea->UseCustomSafeArea = true;
    safeArea->CustomSafeArea = {0, 0, 1080, 2400};
    EXPECT_EQ(safeArea->GetSafeArea(), engine::Rect(0, 120, 1080, 2160));
    safeArea->UseCustomSafeArea = false;
    // With the flag off, the area is the camera's full pixel rectangle, which is why Camera was
    // assigned above.
    EXPECT_EQ(safeArea->GetSafeArea(), engine::Rect(0, 0, float(camera->pixelWidth()), float(camera->pixelHeight())));
}

TEST_F(SafeAreaTest, ContentIsScaledAndPlacedIntoTheArea)
{
    engine::Renderer::SetScreenSize(1080, 2400);
    engine::Screen::SetCustomSafeArea({0, 0, 1080, 2400}); // cut to (0, 120, 1080, 2160)
    safeArea->SetSafeAreaForUI();

    // The scale is the cut height over the screen height, here 0.9, and it applies to both axes.
    const float s = 2160.0f / 2400.0f;
    EXPECT_FLOAT_EQ(content->node()->localScale().x, s);
    EXPECT_FLOAT_EQ(content->node()->localScale().y, s);
    // 120 * 0.8 + 2160 * 0.8 * 0.5 - 960 = 0: the cut is centred, so the content stays centred.
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);
    // The canvas is 1080 * 0.8 = 864 units wide. Content scaled by 0.9 must be 864 / 0.9 = 960
    // units wide to still fill it, so the extra width is 0.1 * 1200 * 0.8 = 96. The height needs
    // no such extra, because the scale itself makes it fit the cut.
    EXPECT_NEAR(content->sizeDelta.x, (1 - s) * (1080 / s) * (1920.0f / 2400.0f), 1e-3f);
    EXPECT_EQ(content->sizeDelta.y, 0.0f);
    EXPECT_GE(LineIndex("Screen dimensions=1080 x 2400"), 0);

    // A notch at the top only: the content moves down by the missing part.
    engine::Renderer::SetScreenSize(1080, 1920);
    engine::Screen::SetCustomSafeArea({0, 0, 1080, 1800});
    safeArea->SetSafeAreaForUI();
    // 1800 is less than twice 1080, so nothing is cut. The middle of the area is at 900 and that
    // of the canvas at 960, which puts the content at -60.
    EXPECT_NEAR(content->anchoredPosition().y, 1800 * 0.5f - 960, 1e-3f);
}

TEST_F(SafeAreaTest, MissingPartsAreLoggedNotDereferenced)
{
    // One missing part is enough: the call must return after logging, and the same message covers
    // the content, the scaler and the screen.
    safeArea->Content = nullptr;
    safeArea->SetSafeAreaForUI();
    EXPECT_GE(LineIndex("SafeArea.SetSafeAreaForUI: no content, canvas scaler or screen to fit"), 0);
}

TEST_F(SafeAreaTest, CameraHelpersUseOneWorldUnitPerPixel)
{
    safeArea->Camera = camera;
    // The camera starts in perspective so that the check below proves SetCamera switches it.
    camera->orthographic = false;
    EXPECT_EQ(safeArea->SetCamera(12, -7), engine::Vector2(12, -7));
    EXPECT_TRUE(camera->orthographic);
    EXPECT_EQ(camera->node()->localPosition(), engine::Vector3(12, -7, -500));
    // The orthographic size is half the visible height, so 960 shows 1920 units on a screen 1920
    // pixels high, one per pixel.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 960);

    // A world point seen through that camera lands on the matching screen pixel and back.
    safeArea->SetCameraOrigin();
    const engine::Vector2 screen = safeArea->WorldToScreenPoint({100, 50, 0});
    EXPECT_NEAR(screen.x, 540 + 100, 0.01f);
    EXPECT_NEAR(screen.y, 960 + 50, 0.01f);
    const engine::Vector2 world = safeArea->ScreenToWorldPoint(screen);
    EXPECT_NEAR(world.x, 100, 0.01f);
    EXPECT_NEAR(world.y, 50, 0.01f);
}

TEST_F(SafeAreaTest, WorldRectsComeFromTheCorners)
{
    // The canvas is laid out before the box is, since the box's place is worked out from its
    // parent's rectangle.
    canvas->UpdateLayout();
    engine::Node* boxNode = engine::Node::Create("Box", canvas->node());
    auto* box = boxNode->AddComponent<engine::RectTransform>();
    box->SetSize({200, 100});
    box->SetAnchoredPosition({50, 25});
    box->ApplyLayout();

    const auto corners = box->GetWorldCorners();
    const engine::Rect world = SafeArea::GetWorldRect(*box);
    // Corner 0 is the lower left, 1 the upper left and 3 the lower right, so 3 gives the width and
    // 1 the height.
    EXPECT_FLOAT_EQ(world.x, corners[0].x);
    EXPECT_FLOAT_EQ(world.y, corners[0].y);
    EXPECT_FLOAT_EQ(world.width, corners[3].x - corners[0].x);
    EXPECT_FLOAT_EQ(world.height, corners[1].y - corners[0].y);
    EXPECT_EQ(SafeArea::GetWorldCenter(*box), world.center());

    const engine::Vector3 origin = canvas->node()->position();
    // The board rectangle is the world rectangle measured from the canvas position: only x and y
    // shift, the size stays.
    const engine::Rect board = safeArea->GetBoardWorldRect(nullptr, *box);
    EXPECT_FLOAT_EQ(board.x, world.x - origin.x);
    EXPECT_FLOAT_EQ(board.y, world.y - origin.y);
    EXPECT_FLOAT_EQ(board.width, world.width);

    const auto canvasCorners = canvas->node()->GetComponent<engine::RectTransform>()->GetWorldCorners();
    const engine::Vector2 center = safeArea->GetCanvasCenterInWorldSpace();
    // The expected centre is half the canvas's world size, not the midpoint of its corners, so it
    // does not depend on where the canvas stands.
    EXPECT_FLOAT_EQ(center.x, (canvasCorners[3].x - canvasCorners[0].x) * 0.5f);
    EXPECT_FLOAT_EQ(center.y, (canvasCorners[1].y - canvasCorners[0].y) * 0.5f);
    // A canvas of zero size would satisfy the two checks above with 0 on both sides, and this one
    // rules that out.
    EXPECT_GT(center.x, 0);
}

} // namespace
