/*
 * Checks labels on the headless screen: a label is placed on the fixture's canvas, a frame is
 * drawn, and the pixels are read back and counted as ink against the black background. What pixels
 * cannot show, such as the resolved size or the number of rasterisations, is asked of the label
 * itself. Changed fields reach the screen with the next frame, so a draw has to stand between a
 * change and the pixel checks. Font choice and line wrapping are also tested directly on the font,
 * without a label.
 */
#include "engine/ui/label.h"

#include <SDL2/SDL_ttf.h>

#include "engine/ui/font_library.h"
#include "tests/engine/ui/ui_test_support.h"
#include "engine/core/utf8.h"

using namespace engine;
using engine::testing::SameColor;

namespace {

class LabelTest : public engine::testing::UiTest {
protected:
    Label* AddLabel(const std::string& text, float x, float y, float w, float h)
    {
        Node* n = Node::Create("Label", canvas);
        Place(n, x, y, w, h);
        Label* l = n->AddComponent<Label>();
        l->text = text;
        l->fontSize = 60;
        l->color = Color(1, 1, 1);
        return l;
    }
    // Pixels in the screen rect (y up) that differ from the background.
    static int InkIn(float x, float y, float w, float h, Color background)
    {
        // Only every second pixel is sampled in each direction, so the count is about a quarter of
        // the real ink, and the limits in the tests are in sampled points.
        int ink = 0;
        for (int py = int(y); py < int(y + h); py += 2)
            for (int px = int(x); px < int(x + w); px += 2)
                if (!SameColor(Renderer::ReadPixel(px, py), background, 8)) ++ink;
        return ink;
    }
    void TearDown() override
    {
        // The override belongs to the class, not to one label, so the path set by the missing-font
        // test would otherwise carry over into later tests.
        Label::SetFontOverride("");
        UiTest::TearDown();
    }
};

TEST_F(LabelTest, EveryScriptGetsAFontThatHasItsGlyphsAndDrawsInk)
{
    const char* texts[] = {"Hello", "Привет", "日本語のテキスト", "한국어 텍스트", "简体中文"};
    for (const char* text : texts) {
        // Each text gets a fresh canvas, so ink from the one before is not counted. The framework
        // also runs SetUp before the loop and TearDown after it, so both must bear being repeated.
        SetUp();
        // The chosen font really has the characters (a fallback box would also leave ink).
        TTF_Font* font = FontLibrary::FontFor(text, 40, false);
        ASSERT_NE(font, nullptr) << text;
        for (char32_t c : DecodeUtf8(text)) {
            if (c == U' ') continue;
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, uint32_t(c))) << text << " U+" << std::hex << uint32_t(c);
        }
        AddLabel(text, 100, 800, 880, 200);
        Renderer::DrawFrame();
        EXPECT_GT(InkIn(100, 800, 880, 200, Color::black()), 100) << text;
        EXPECT_EQ(InkIn(100, 300, 880, 200, Color::black()), 0) << text; // nothing outside the label
        TearDown();
    }
}

TEST_F(LabelTest, TextIsRasterisedOnlyWhenTextOrSizeChange)
{
    Label* l = AddLabel("Moves", 100, 800, 880, 200);
    Renderer::DrawFrame();
    Renderer::DrawFrame();
    // Two frames, one rasterisation: the second frame reuses the texture.
    EXPECT_EQ(l->RenderCount(), 1);
    l->color = Color(1, 0, 0, 0.5f); // colour and alpha are applied when drawing
    Renderer::DrawFrame();
    EXPECT_EQ(l->RenderCount(), 1);
    l->text = "Moves 2";
    Renderer::DrawFrame();
    EXPECT_EQ(l->RenderCount(), 2);
    l->fontSize = 30;
    Renderer::DrawFrame();
    EXPECT_EQ(l->RenderCount(), 3);
    // A pulse that scales the label by a fraction of a pixel keeps the texture; doubling redraws it.
    l->node()->SetLocalScale({1.01f, 1.01f, 1});
    Renderer::DrawFrame();
    EXPECT_EQ(l->RenderCount(), 3);
    // The font size is 30 here and the canvas scale 1, so a scale of 1.01 adds only 0.3 of a
    // pixel, while 2 needs glyphs of 60.
    l->node()->SetLocalScale({2, 2, 1});
    Renderer::DrawFrame();
    EXPECT_EQ(l->RenderCount(), 4);
}

TEST_F(LabelTest, AlignmentPlacesTheInk)
{
    // The label spans the whole screen width, so the outer 300-pixel bands (0 to 300 and 780 to
    // 1080) tell left from right.
    Label* l = AddLabel("Hi", 0, 800, 1080, 200);
    l->alignment = TextAnchor::MiddleLeft;
    Renderer::DrawFrame();
    EXPECT_GT(InkIn(0, 800, 300, 200, Color::black()), 10);
    EXPECT_EQ(InkIn(780, 800, 300, 200, Color::black()), 0);
    l->alignment = TextAnchor::MiddleRight;
    Renderer::DrawFrame();
    EXPECT_EQ(InkIn(0, 800, 300, 200, Color::black()), 0);
    EXPECT_GT(InkIn(780, 800, 300, 200, Color::black()), 10);
}

TEST_F(LabelTest, AutoSizeShrinksLongTextIntoItsRect)
{
    Label* l = AddLabel("A rather long sentence that cannot fit at the largest size", 100, 800, 400, 120);
    l->enableAutoSizing = true;
    l->fontSizeMin = 10;
    l->fontSizeMax = 90;
    Renderer::DrawFrame();
    EXPECT_LT(l->ResolvedFontSize(), 90);
    EXPECT_GE(l->ResolvedFontSize(), 10);
    // The rect covers y 800 to 920. Both checks leave 10 pixels of slack: this one ends at 790,
    // the next runs from 930 to the top at 1920.
    EXPECT_EQ(InkIn(0, 0, 1080, 790, Color::black()), 0); // nothing spills below the rect
    EXPECT_EQ(InkIn(0, 930, 1080, 990, Color::black()), 0); // nor above it
    l->text = "Hi";
    Renderer::DrawFrame();
    // Above the 60 that AddLabel sets, so fontSizeMax is the ceiling while auto-sizing, not
    // fontSize.
    EXPECT_GT(l->ResolvedFontSize(), 60); // short text grows back
}

TEST_F(LabelTest, UpperCaseShowsCapitalsAndKeepsTheText)
{
    Label* l = AddLabel("straße привет éà ž", 0, 0, 100, 100);
    l->upperCase = true;
    // The ß stays as it is, since its usual capital form is two letters; the other letters map one
    // to one, accents and Cyrillic included.
    EXPECT_EQ(l->DisplayText(), "STRAßE ПРИВЕТ ÉÀ Ž");
    EXPECT_EQ(l->text, "straße привет éà ž");
}

TEST_F(LabelTest, MissingFontLogsOneLineAndDrawsNothing)
{
    Log::SetCapture(true);
    Log::ClearCaptured();
    Label::SetFontOverride("/nonexistent/font.ttf");
    AddLabel("Hello", 100, 800, 880, 200);
    Renderer::DrawFrame();
    // A second frame would show a warning repeated on every draw.
    Renderer::DrawFrame();
    int lines = 0;
    for (const auto& line : Log::Captured())
        if (line.message.find("/nonexistent/font.ttf") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(InkIn(100, 800, 880, 200, Color::black()), 0);
    Log::SetCapture(false);
}

// Japanese breaks between any two characters, but a closing mark never starts a line and an
// opening bracket never ends one, at every width down to a few characters; nothing is lost.
TEST_F(LabelTest, JapaneseLinesNeverStartWithAClosingMark)
{
    const std::u32string closing = U"。、」）！？", opening = U"「（";
    for (const char* text : {"タイルを入れ替えて、絵を完成させましょう。", "「ヒント」を押すと、次の一手が見えます。"}) {
        TTF_Font* font = FontLibrary::FontFor(text, 40, false);
        ASSERT_NE(font, nullptr) << text;
        int whole = 0, h = 0;
        TTF_SizeUTF8(font, text, &whole, &h);
        int wrapped = 0;
        // Steps of 7 pixels are much narrower than a glyph at size 40, so the break is tried at
        // many places in the text, up to the width where it fits on one line.
        for (int width = 90; width <= whole; width += 7) {
            const std::vector<std::string> lines = WrapLines(font, text, width);
            std::string rejoined;
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::u32string line = DecodeUtf8(lines[i]);
                // Must stop the test here: front() and back() below are undefined on an empty
                // string.
                ASSERT_FALSE(line.empty()) << text << " at " << width;
                // The first line's start and the last line's end are the text's own, not breaks,
                // so neither is checked.
                if (i > 0) {
                    EXPECT_EQ(closing.find(line.front()), std::u32string::npos) << lines[i] << " at " << width;
                }
                if (i + 1 < lines.size()) {
                    EXPECT_EQ(opening.find(line.back()), std::u32string::npos) << lines[i] << " at " << width;
                }
                rejoined += lines[i];
            }
            EXPECT_EQ(rejoined, text) << "at " << width;
            wrapped += lines.size() > 1;
        }
        // Without this the break checks could pass on text that was never wrapped.
        EXPECT_GT(wrapped, 10) << text; // the widths did break the line
    }
}

} // namespace
