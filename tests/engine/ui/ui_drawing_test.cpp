/*
 * Draws small scenes of images, groups, masks and meshes and checks single pixels for the blended,
 * ordered or clipped result. Each test places flat-coloured rects so that one sample point has a
 * single right answer, draws a frame, then changes one property and draws again. Coordinates are
 * screen pixels from the bottom-left, matching the canvas scale of 1.
 */
#include "engine/ui/image.h"

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;
using engine::testing::SameColor;

namespace {

class UiDrawingTest : public engine::testing::UiTest {
protected:
    static Color At(int x, int y) { return Renderer::ReadPixel(x, y); }
};

TEST_F(UiDrawingTest, NestedGroupAlphasMultiply)
{
    Node* outer = Node::Create("Outer", canvas);
    Place(outer, 0, 0, 1080, 1920);
    outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Node* inner = Node::Create("Inner", outer);
    Place(inner, 0, 0, 1080, 1920);
    CanvasGroup* innerGroup = inner->AddComponent<CanvasGroup>();
    innerGroup->alpha = 0.5f;
    AddImage("White", inner, 100, 100, 200, 200, Color(1, 1, 1));
    Renderer::DrawFrame();
    // A quarter of white over the black clear.
    EXPECT_TRUE(SameColor(At(200, 200), Color(0.25f, 0.25f, 0.25f), 2));
    innerGroup->ignoreParentGroups = true;
    Renderer::DrawFrame();
    // Ignoring the parents drops the outer factor and leaves the inner 0.5.
    EXPECT_TRUE(SameColor(At(200, 200), Color(0.5f, 0.5f, 0.5f), 2));
    innerGroup->alpha = 0;
    Renderer::DrawFrame();
    EXPECT_TRUE(SameColor(At(200, 200), Color::black()));
}

TEST_F(UiDrawingTest, LaterSiblingsDrawOverEarlierOnes)
{
    AddImage("Red", nullptr, 100, 100, 200, 200, Color(1, 0, 0));
    Image* green = AddImage("Green", nullptr, 150, 150, 200, 200, Color(0, 1, 0));
    Renderer::DrawFrame();
    // The squares overlap from 150 to 300 on both axes, so this point belongs to both and shows
    // whichever was drawn last.
    EXPECT_TRUE(SameColor(At(200, 200), Color(0, 1, 0)));
    green->node()->SetAsFirstSibling();
    Renderer::DrawFrame();
    EXPECT_TRUE(SameColor(At(200, 200), Color(1, 0, 0)));
}

TEST_F(UiDrawingTest, MaskClipsAndFillCutsTheImage)
{
    Image* view = AddImage("View", nullptr, 100, 100, 400, 400, Color(0, 0, 1));
    view->node()->AddComponent<RectMask2D>();
    // The position is relative to the view, so on screen the image runs from x 300 to 900 while
    // the mask ends at 500. The samples at 400 and 700 fall on either side of that edge.
    AddImage("Overflow", view->node(), 200, 0, 600, 100, Color(1, 1, 0)); // pokes out to the right
    Image* bar = AddImage("Bar", nullptr, 100, 1000, 400, 100, Color(1, 1, 1));
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    // A quarter of the 400-pixel bar fills x 100 to 200, between the samples at 150 and 300.
    bar->fillAmount = 0.25f;
    Renderer::DrawFrame();
    EXPECT_TRUE(SameColor(At(400, 150), Color(1, 1, 0)));    // inside the mask
    EXPECT_TRUE(SameColor(At(700, 150), Color::black()));    // clipped
    EXPECT_TRUE(SameColor(At(150, 1050), Color(1, 1, 1)));   // first quarter filled
    EXPECT_TRUE(SameColor(At(300, 1050), Color::black()));   // the rest is empty
    bar->fillMethod = FillMethod::Radial360;
    bar->fillAmount = 0.5f;
    bar->fillOrigin = 2; // from the top, clockwise: the right half
    Renderer::DrawFrame();
    // The bar's centre is x = 300, so 450 lies in the filled half and 150 in the empty one.
    EXPECT_TRUE(SameColor(At(450, 1050), Color(1, 1, 1)));
    EXPECT_TRUE(SameColor(At(150, 1050), Color::black()));
}

TEST_F(UiDrawingTest, CanvasesCoverTheWorldUnlessSortedBehindIt)
{
    Node* cam = Node::Create("Camera");
    // Centred on the screen with a half-height of 960, the camera sees y from 0 to 1920, which
    // puts the world origin at the bottom-left pixel.
    cam->SetPosition({540, 960, -10});
    Camera* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 960; // world units are screen pixels
    camera->backgroundColor = Color::black();
    Node* tile = Node::Create("Tile");
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{100, 100, 0}, {100, 300, 0}, {300, 300, 0}, {300, 100, 0}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    mesh->SetAllColors(Color(0, 0, 1));
    tile->AddComponent<MeshRenderer>()->sharedMesh = mesh;
    // The tile covers 100 to 300 and the panel 200 to 400. The point 250 lies in both, 150 only in
    // the tile and 350 only in the panel.
    AddImage("Panel", nullptr, 200, 200, 200, 200, Color(1, 0, 0));
    Renderer::DrawFrame();
    EXPECT_TRUE(SameColor(At(250, 250), Color(1, 0, 0)));
    EXPECT_TRUE(SameColor(At(150, 150), Color(0, 0, 1)));
    canvas->GetComponent<Canvas>()->sortingOrder = -1;
    Renderer::DrawFrame();
    EXPECT_TRUE(SameColor(At(250, 250), Color(0, 0, 1)));
    // The panel still shows where the tile does not cover it, so the camera's background clear
    // must not wipe a canvas drawn behind the world.
    EXPECT_TRUE(SameColor(At(350, 350), Color(1, 0, 0)));
}

} // namespace
