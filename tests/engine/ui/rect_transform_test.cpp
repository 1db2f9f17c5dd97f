/*
 * Checks how anchors, pivot, size and position resolve to a rect, and how the canvas scaler turns
 * reference units into screen pixels. Tests set the screen size, build a canvas with child rects,
 * and compare the world corners, which are in screen pixels, with values worked out by hand.
 * rect() and anchoredPosition() stay in canvas units, so the two kinds of result differ by the
 * scale factor. The screen size is shared renderer state, so each layout test sets its own before
 * building the canvas.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas.h"
#include "tests/support/engine_state.h"

using namespace engine;

namespace {

class RectTransformTest : public ::testing::Test {
protected:
    void SetUp() override { engine::testing::ResetEngineState(); }
    // Puts the screen size back to 540 x 960, since tests here change it and it would otherwise
    // reach whatever runs next.
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        Renderer::SetScreenSize(540, 960);
    }

    // Adds no RectTransform by hand: it counts on the canvas components bringing one, and callers
    // use the result without a null check.
    RectTransform* MakeCanvas()
    {
        Node* n = Node::Create("Canvas");
        n->AddComponent<CanvasScaler>();
        n->AddComponent<Canvas>();
        return n->GetComponent<RectTransform>();
    }
    static RectTransform* Child(RectTransform* parent, const std::string& name)
    {
        return Node::Create(name, parent->node())->AddComponent<RectTransform>();
    }
};

// One set of layout inputs with its result. Where the two anchors differ on an axis, sizeDelta is
// added to the span between them; where they are equal, it is the size itself.
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Expected rect in reference units (1080 x 1920 canvas, origin bottom-left).
    Rect expected;
};

// Top strip, traced: the width is 1080 - 40 = 1040, centred on 540, so x starts at 20. The pivot
// is the top edge, 30 below 1920, so the top is at 1890 and the bottom at 1890 - 200 = 1690.
const LayoutCase Cases[] = {
    {"stretch fills the canvas", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
    {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {50, 100, 980, 1720}},
    {"top strip, pivot at its top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-40, 200}, {20, 1690, 1040, 200}},
    {"top-right corner, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {970, 1850, 100, 50}},
    {"bottom-left corner, pivot bottom-left", {0, 0}, {0, 0}, {0, 0}, {15, 25}, {300, 120}, {15, 25, 300, 120}},
    {"centre, centred pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {200, 100}, {540, 860, 200, 100}},
    {"centre anchor, pivot bottom-right", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0}, {200, 100}, {340, 960, 200, 100}},
};

TEST_F(RectTransformTest, AnchorsAndPivotsUnderTheCanvasScaler)
{
    // Two screens: half the reference height (scale 0.5) and a tall phone (scale 1600 / 1920).
    const Vector2 screens[] = {{540, 960}, {720, 1600}};
    for (Vector2 screen : screens) {
        Renderer::SetScreenSize(int(screen.x), int(screen.y));
        // Height alone sets the scale. At 720 x 1600 it is 0.833, which makes the canvas 864 units
        // wide; at 540 x 960 it is 0.5 and the width stays 1080.
        float s = screen.y / 1920.0f;
        // The canvas is as wide as the screen allows at that scale; reference units are kept for height.
        float canvasW = screen.x / s;
        for (const LayoutCase& c : Cases) {
            // Each case starts from an empty scene, so canvases do not pile up across the loop.
            SceneManager::Reset();
            RectTransform* canvas = MakeCanvas();
            EXPECT_NEAR(canvas->rect().height, 1920, 1e-2);
            RectTransform* rt = Child(canvas, c.name);
            rt->anchorMin = c.anchorMin;
            rt->anchorMax = c.anchorMax;
            rt->pivot = c.pivot;
            rt->sizeDelta = c.sizeDelta;
            rt->SetAnchoredPosition(c.anchoredPosition);
            // Expectations are written for a 1080-wide canvas; stretch and right anchors follow the real width.
            Rect e = c.expected;
            // On the 864-unit canvas widen is -216. The top-right corner case then starts at 970 -
            // 216 = 754 and ends at 854, which is 10 units from the right edge as before.
            float widen = canvasW - 1080;
            float x0 = e.xMin() + widen * c.anchorMin.x, x1 = e.xMax() + widen * c.anchorMax.x;
            // With a single x anchor the width does not follow the canvas, so the right edge is
            // taken from the left one.
            if (c.anchorMin.x == c.anchorMax.x) x1 = x0 + e.width;
            auto corners = rt->GetWorldCorners();
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
            EXPECT_NEAR(corners[0].x, x0 * s, 0.01f);           // bottom-left
            EXPECT_NEAR(corners[0].y, e.yMin() * s, 0.01f);
            EXPECT_NEAR(corners[1].x, x0 * s, 0.01f);           // top-left
            EXPECT_NEAR(corners[1].y, e.yMax() * s, 0.01f);
            EXPECT_NEAR(corners[2].x, x1 * s, 0.01f);           // top-right
            EXPECT_NEAR(corners[2].y, e.yMax() * s, 0.01f);
            EXPECT_NEAR(corners[3].x, x1 * s, 0.01f);           // bottom-right
            EXPECT_NEAR(corners[3].y, e.yMin() * s, 0.01f);
            // The width is compared without s, because rect() is in canvas units while the corners
            // are in pixels.
            EXPECT_NEAR(rt->rect().width, x1 - x0, 0.01f);
        }
    }
}

TEST_F(RectTransformTest, NestedRectsAndNodeScale)
{
    Renderer::SetScreenSize(1080, 1920);
    RectTransform* canvas = MakeCanvas();
    RectTransform* panel = Child(canvas, "Panel");
    panel->anchorMin = panel->anchorMax = {0, 0};
    panel->pivot = {0, 0};
    panel->sizeDelta = {400, 400};
    panel->SetAnchoredPosition({100, 100});
    RectTransform* inner = Child(panel, "Inner");
    inner->SetStretch({0.5f, 0.5f}, {1, 1}); // the panel's top-right quarter
    // The panel covers 100 to 500 on both axes, so its upper half starts at 300.
    auto c = inner->GetWorldCorners();
    EXPECT_NEAR(c[0].x, 300, 1e-3);
    EXPECT_NEAR(c[0].y, 300, 1e-3);
    EXPECT_NEAR(c[2].x, 500, 1e-3);
    EXPECT_NEAR(c[2].y, 500, 1e-3);
    // A node scale (as the safe-area fit uses) scales about the pivot.
    panel->node()->SetLocalScale({0.5f, 0.5f, 1});
    c = inner->GetWorldCorners();
    // The pivot is the panel's corner at 100, so 300 becomes 100 + 200 / 2 = 200 and 500 becomes
    // 100 + 400 / 2 = 300.
    EXPECT_NEAR(c[0].x, 200, 1e-3);
    EXPECT_NEAR(c[2].x, 300, 1e-3);
    EXPECT_TRUE(inner->ContainsScreenPoint({250, 250}));
    // This point lies in the shrunken panel (100 to 300) but outside its top-right quarter, so the
    // hit test must use the inner rect.
    EXPECT_FALSE(inner->ContainsScreenPoint({150, 150}));
}

TEST_F(RectTransformTest, MovingTheNodeMovesTheAnchoredPositionAndResizeKeepsIt)
{
    Renderer::SetScreenSize(1080, 1920);
    RectTransform* canvas = MakeCanvas();
    RectTransform* header = Child(canvas, "Header");
    header->anchorMin = header->anchorMax = {0.5f, 1};
    header->pivot = {0.5f, 1};
    header->sizeDelta = {200, 100};
    header->SetAnchoredPosition({0, -10});
    // The corners are not used; asking for them has the rect laid out before the node's position
    // is read and moved.
    header->GetWorldCorners();
    // A tween moving the node by 50 units moves its anchored position with it.
    Vector3 p = header->node()->localPosition();
    header->node()->SetLocalPosition({p.x + 50, p.y, p.z});
    EXPECT_NEAR(header->anchoredPosition().x, 50, 1e-3);
    EXPECT_NEAR(header->anchoredPosition().y, -10, 1e-3);
    // A taller screen keeps the header pinned 10 units under the top.
    Renderer::SetScreenSize(1080, 2400);
    float s = 2400 / 1920.0f;
    auto c = header->GetWorldCorners();
    // The scale is now 1.25, so 10 units are 12.5 pixels and the top edge is at 2387.5. The moved
    // x below must survive the resize too.
    EXPECT_NEAR(c[1].y, 2400 - 10 * s, 0.01f);
    EXPECT_NEAR(header->anchoredPosition().x, 50, 1e-3);
}

TEST(CanvasScalerTest, ScaleFactorMatchesHeightByDefault)
{
    // The factor comes from the scaler's fields and the given size alone, so no node, canvas or
    // fixture is needed.
    CanvasScaler scaler;
    EXPECT_FLOAT_EQ(scaler.ScaleFactorFor(540, 960), 0.5f);
    // This size tells height from width: 1920 / 1920 is 1, while the width ratio would be about
    // 1.85. At 540 x 960 both ratios are 0.5.
    EXPECT_FLOAT_EQ(scaler.ScaleFactorFor(2000, 1920), 1.0f);
    scaler.matchWidthOrHeight = 0;
    // With the match at 0 the width decides: 540 / 1080 is 0.5, though the height ratio is 1.
    EXPECT_FLOAT_EQ(scaler.ScaleFactorFor(540, 1920), 0.5f);
    scaler.uiScaleMode = ScaleMode::ConstantPixelSize;
    scaler.constantScaleFactor = 2;
    // In constant mode the screen size plays no part; the same 540 x 960 gave 0.5 above.
    EXPECT_FLOAT_EQ(scaler.ScaleFactorFor(540, 960), 2.0f);
}

} // namespace
