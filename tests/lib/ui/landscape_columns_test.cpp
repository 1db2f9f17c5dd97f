// Landscape layouts: a page of rows in two columns and a panel in another place while the window is
// wider than high, everything back where it was when the window turns back.
#include "lib/ui/landscape_columns.h"

#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/ui/rect_transform.h"
#include "lib/ui/fit_width.h"
#include "lib/ui/ui_factory.h"
#include "tests/lib/ui/menu_fixture.h"

namespace {

using engine::Vector2;
using spectrel::ui::UiFactory;

// Each test starts on the fixture's 540 x 960 screen, so the portrait layout is in place before
// the window is turned.
class LandscapeColumnsTest : public spectrel::ui::testing::MenuFixture {};

TEST_F(LandscapeColumnsTest, RowsFromTheSplitDownStandBesideTheFirstAndComeBack)
{
    BuildMenu();
    engine::Node* page = UiFactory::Anchored("Page", menu.ScreensContainer, {0.5f, 0.5f}, {1000, 1800});
    auto* fit = page->AddComponent<spectrel::ui::FitScale>();
    fit->Width = 900;
    engine::Node* first = UiFactory::Anchored("First", page, {0.5f, 1}, {800, 120}, {0, -200});
    engine::Node* second = UiFactory::Anchored("Second", page, {0.5f, 1}, {800, 120}, {40, -1100});
    engine::Node* foot = UiFactory::Anchored("Foot", page, {0.5f, 0}, {800, 70}, {0, 30});
    auto* columns = page->AddComponent<spectrel::ui::LandscapeColumns>();
    // Rows are sorted by their distance from the page's top: First at 200 stays in the first
    // column, Second at 1100 is past the split and moves to the other.
    columns->SplitAt = 1000;
    columns->SecondTop = 200;
    columns->Gap = 100;
    columns->Zoom = 1.3f;
    auto place = [](engine::Node* n) { return n->GetComponent<engine::RectTransform>()->anchoredPosition(); };
    Frames(2);
    EXPECT_FALSE(columns->Landscape());
    EXPECT_EQ(place(second), (Vector2{40, -1100}));
    EXPECT_LE(page->localScale().x, 1);

    engine::Renderer::SetScreenSize(1280, 720);
    Frames(3);
    ASSERT_TRUE(columns->Landscape());
    // 1000 / 2 + 100 / 2 = 550, taken from the row's own x of 0; its height on the page does not
    // change.
    EXPECT_EQ(place(first), (Vector2{-550, -200}));   // half a page and half the gap to the left
    // The row keeps its own offset of 40, so x is 40 + 550 = 590. It stood 100 below the split and
    // now stands 100 below SecondTop: 200 + 100 = 300 down.
    EXPECT_EQ(place(second), (Vector2{590, -300}));   // to the right, its top where the second column starts
    EXPECT_EQ(place(foot), (Vector2{550, 30}));       // the foot hangs under the second column
    // Two page widths and the gap make 1000 + 1000 + 100 = 2100. The first column is 1000 high,
    // and the second comes to the same: 200 of top space plus the 800 that lay below the split.
    EXPECT_EQ(page->GetComponent<engine::RectTransform>()->sizeDelta, (Vector2{2100, 1000}));
    EXPECT_NEAR(page->localScale().x, 1.3f, 0.001f) << "a wide window grows the page to its zoom";

    engine::Renderer::SetScreenSize(540, 960);
    Frames(3);
    EXPECT_FALSE(columns->Landscape());
    // The portrait values must return exactly; any remainder would add up with every turn of the
    // window.
    EXPECT_EQ(place(first), (Vector2{0, -200}));
    EXPECT_EQ(place(second), (Vector2{40, -1100}));
    EXPECT_EQ(place(foot), (Vector2{0, 30}));
    EXPECT_EQ(page->GetComponent<engine::RectTransform>()->sizeDelta, (Vector2{1000, 1800}));
    EXPECT_LE(page->localScale().x, 1);
}

TEST_F(LandscapeColumnsTest, APanelTakesItsLandscapePlaceAndComesBack)
{
    BuildMenu();
    engine::Node* panel = UiFactory::Anchored("Panel", menu.ScreensContainer, {0.5f, 1}, {1000, 500}, {0, -140});
    auto* place = panel->AddComponent<spectrel::ui::LandscapePlace>();
    // This one value serves as both the anchor and the pivot in landscape, so Position places the
    // panel's centre relative to the container's centre.
    place->Anchor = {0.5f, 0.5f};
    place->Position = {-560, 0};
    place->Size = {800, 900};
    auto* rect = panel->GetComponent<engine::RectTransform>();
    Frames(2);
    EXPECT_EQ(rect->anchorMin, (Vector2{0.5f, 1}));
    engine::Renderer::SetScreenSize(1024, 768);
    Frames(2);
    EXPECT_EQ(rect->anchorMin, (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(rect->pivot, (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{-560, 0}));
    EXPECT_EQ(rect->sizeDelta, (Vector2{800, 900}));
    engine::Renderer::SetScreenSize(768, 1024); // a tablet turned back
    Frames(2);
    // Landscape replaced the anchor, pivot, position and size together, so all of them are
    // compared. A pivot left at the centre would shift the panel by half its height even with the
    // right position.
    EXPECT_EQ(rect->anchorMin, (Vector2{0.5f, 1}));
    EXPECT_EQ(rect->anchorMax, (Vector2{0.5f, 1}));
    EXPECT_EQ(rect->pivot, (Vector2{0.5f, 1}));
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{0, -140}));
    EXPECT_EQ(rect->sizeDelta, (Vector2{1000, 500}));
}

} // namespace
