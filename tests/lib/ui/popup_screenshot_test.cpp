/*
 * Draws popups and the header without a window and judges the result by its pixels and layout
 * rectangles. A test builds the menu, lets the fades finish so that colours are no longer blended,
 * saves a picture under the build folder, and then counts pixels near a style colour inside a
 * component's rectangle. The saved pictures are not compared with anything. Expected colours come
 * from StyleManager, so a new palette needs no new numbers here, provided its colours stay far
 * enough apart for the tolerances.
 */
#include <cmath>
#include <filesystem>

#include "engine/ui/label.h"
#include "lib/ui/generic_popup.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/style_manager.h"
#include "tests/lib/ui/menu_fixture.h"

using namespace spectrel::ui;
using engine::Color;
using engine::Node;

namespace {

// Adds up the differences of the three channels and leaves alpha out. With channels from 0 to 1,
// black and white are 3 apart, and a tolerance of 0.12 allows 0.04 on each channel.
float Distance(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

class PopupScreenshotTest : public spectrel::ui::testing::MenuFixture {
protected:
    // Pixels of a rect (screen pixels, y up) within `tolerance` of a colour.
    static int CountNear(engine::Rect r, Color c, float tolerance)
    {
        // Edges are cut down to whole pixels and the far edge is left out: x 10.6 with width 20
        // covers columns 10 to 29. An empty rectangle counts 0.
        int n = 0;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            for (int x = int(r.x); x < int(r.x + r.width); ++x)
                if (Distance(engine::Renderer::ReadPixel(x, y), c) < tolerance) ++n;
        return n;
    }
    // The world rectangle is used directly as screen pixels, the unit CountNear and ReadPixel
    // take.
    static engine::Rect RectOf(engine::Component* c) { return c->node()->GetComponent<engine::RectTransform>()->worldRect(); }
};

TEST_F(PopupScreenshotTest, APopupShowsItsTextsInTheStyleColours)
{
    BuildMenu([](Node* container) {
        Node* screen = UiFactory::Stretch("Title", container);
        screen->AddComponent<BaseScreen>();
        // A full background in a known colour lets the dimming outside the card be measured
        // against it further down.
        UiFactory::AddImage(screen, ManagedColorKey::Bg);
        Node* heading = UiFactory::Anchored("Heading", screen, {0.5f, 0.75f}, {900, 200});
        UiFactory::AddLabel(heading, ManagedColorKey::Fg, 96)->SetText("VANTOR");
    });
    menu.ScreenManager->ShowScreen(menu.ScreensContainer->GetComponentInChildren<BaseScreen>(true));
    PopupManager::Instance()->Show("popup_hint_title", "popup_hint_body", [] {}, [] {});
    // Long enough for the popup to be fully opaque; halfway through the fade the colours would
    // miss the tolerances.
    RunFor(0.5f);

    const std::filesystem::path shot = std::filesystem::path(VANTOR_BIN_DIR) / "screenshots" / "generic_popup.png";
    // Makes the folder first, and does no harm if an earlier test has already made it.
    std::filesystem::create_directories(shot.parent_path());
    ASSERT_TRUE(engine::Renderer::SaveScreenshot(shot.string()));

    StyleManager* style = StyleManager::Instance();
    const Color bg = style->GetColor(ManagedColorKey::Bg);
    const Color fg = style->GetColor(ManagedColorKey::Fg);
    const Color hilite = style->GetColor(ManagedColorKey::Hilite);
    auto* popup = dynamic_cast<GenericPopup*>(PopupManager::Instance()->CurrentPopup());
    ASSERT_NE(popup, nullptr);

    // Text pixels in the light text colour over the card, in the title and in the body.
    EXPECT_GT(CountNear(RectOf(popup->Title), fg, 0.12f), 80);
    EXPECT_GT(CountNear(RectOf(popup->Body), fg, 0.12f), 80);
    // The card is the plain background; its edge has no text.
    engine::Rect card = popup->node()->Find("Card")->GetComponent<engine::RectTransform>()->worldRect();
    // Samples six pixels in from the left edge at half height, clear of the texts, so a tight
    // tolerance of 0.03 can be used.
    EXPECT_LT(Distance(engine::Renderer::ReadPixel(int(card.x) + 6, int(card.y + card.height * 0.5f)), bg), 0.03f);
    // The confirm button is filled with the accent.
    engine::Rect confirm = RectOf(popup->ConfirmButton);
    // More than half of the button has to be accent-coloured, which leaves room for its caption.
    EXPECT_GT(CountNear(confirm, hilite, 0.05f), int(confirm.width * confirm.height * 0.5f));
    // Outside the card the screen behind is dimmed: darker than its own background.
    Color outside = engine::Renderer::ReadPixel(10, 10);
    // Compares brightness as the sum of the channels: the dimmed corner must stay below 60 percent
    // of the plain background.
    EXPECT_LT(outside.r + outside.g + outside.b, (bg.r + bg.g + bg.b) * 0.6f);
}

TEST_F(PopupScreenshotTest, ThePopupFitsTallPhonesAndWideWindows)
{
    BuildMenu();
    // Opened once and kept through the three sizes, so an open popup has to follow each resize.
    PopupManager::Instance()->Show("popup_hint_title", "popup_hint_body", [] {}, [] {});
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{"tall_phone", 443, 960}, {"narrow_window", 360, 960}, {"desktop", 1280, 720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The drawing size and the input size are set separately and have to change together, or
        // taps would be mapped to the old screen.
        ASSERT_TRUE(engine::Renderer::ResizeHeadless(c.width, c.height));
        engine::Input::SetWindowMetrics(c.width, c.height, c.width, c.height);
        RunFor(0.4f);
        const std::filesystem::path shot =
            std::filesystem::path(VANTOR_BIN_DIR) / "screenshots" / (std::string("generic_popup_") + c.name + ".png");
        std::filesystem::create_directories(shot.parent_path());
        ASSERT_TRUE(engine::Renderer::SaveScreenshot(shot.string()));

        auto* popup = dynamic_cast<GenericPopup*>(PopupManager::Instance()->CurrentPopup());
        ASSERT_NE(popup, nullptr);
        engine::Rect card = popup->node()->Find("Card")->GetComponent<engine::RectTransform>()->worldRect();
        EXPECT_GE(card.x, 0.0f);
        EXPECT_LE(card.x + card.width, float(c.width));
        EXPECT_GE(card.y, 0.0f);
        EXPECT_LE(card.y + card.height, float(c.height));
        // Read from left to right: card edge, cancel, confirm, card edge. Each check keeps one
        // neighbour from crossing the next.
        engine::Rect cancel = RectOf(popup->CancelButton), confirm = RectOf(popup->ConfirmButton);
        EXPECT_GE(cancel.x, card.x);
        EXPECT_LE(cancel.x + cancel.width, confirm.x) << "the buttons do not overlap";
        EXPECT_LE(confirm.x + confirm.width, card.x + card.width);
        const Color fg = StyleManager::Instance()->GetColor(ManagedColorKey::Fg);
        EXPECT_GT(CountNear(RectOf(popup->Title), fg, 0.12f), 40);
        EXPECT_GT(CountNear(RectOf(popup->Body), fg, 0.12f), 40);
    }
}

TEST_F(PopupScreenshotTest, TheHeaderDrawsItsBackMarkExperienceAndHeart)
{
    BuildMenu();
    MenuHeader* header = menu.MenuHeader;
    header->UpdateXp(12);
    header->Show(true, true, true, 0.2f);
    RunFor(0.5f);
    const std::filesystem::path shot = std::filesystem::path(VANTOR_BIN_DIR) / "screenshots" / "menu_header.png";
    std::filesystem::create_directories(shot.parent_path());
    ASSERT_TRUE(engine::Renderer::SaveScreenshot(shot.string()));
    StyleManager* style = StyleManager::Instance();
    const Color fg = style->GetColor(ManagedColorKey::Fg);
    EXPECT_GT(CountNear(RectOf(header->XpLabel), fg, 0.12f), 30);
    const engine::Rect back = RectOf(header->BackButton);
    EXPECT_GT(CountNear(back, fg, 0.12f), 30);
    // The mark is there but covers less than a fifth of the button: an area of 100 by 100 pixels
    // may hold fewer than 2000 in this colour.
    EXPECT_LT(CountNear(back, fg, 0.12f), int(back.width * back.height * 0.2f)) << "the touch area itself is clear";
    engine::Rect heart = header->XpCounter->Find("Heart")->GetComponent<engine::RectTransform>()->worldRect();
    EXPECT_GT(CountNear(heart, style->GetColor(ManagedColorKey::Heart), 0.12f), 30);
    header->Hide();
    RunFor(0.6f);
    // The header stays active after hiding, so its label still has a rectangle, and the same
    // pixels can be counted again.
    EXPECT_EQ(CountNear(RectOf(header->XpLabel), fg, 0.12f), 0) << "a hidden header draws nothing";
}

} // namespace
