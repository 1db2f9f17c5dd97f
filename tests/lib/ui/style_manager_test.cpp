/*
 * Checks how a style's colour list reaches the screen: looking a key up, painting marked elements,
 * filling a button's state colours, and the shipped default list. The fixture puts one
 * StyleManager with a known list on a node of its own, and the markers in the tests take their
 * colours from it without being handed it. Elements must therefore be built and marked before
 * Apply runs. The last test needs no scene and uses a bare manager.
 */
#include "lib/ui/style_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "tests/support/engine_state.h"

using namespace spectrel::ui;
using engine::Color;
using engine::Node;

namespace {

class StyleManagerTest : public ::testing::Test {
protected:
    StyleManager* style = nullptr;
    const Color bg{0.1f, 0.2f, 0.3f, 0.8f};
    const Color fg{0.9f, 0.9f, 0.8f, 1};
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        style = Node::Create("Style")->AddComponent<StyleManager>();
        // Hilite is left out, which makes it the missing key in the lookup cases.
        style->ColorIndex = {{ManagedColorKey::Bg, bg},
                             {ManagedColorKey::Fg, fg},
                             {ManagedColorKey::Fg, Color(1, 0, 0)}, // a later duplicate never wins
                             {ManagedColorKey::BtnOver, Color(0.5f, 0.5f, 0.5f)},
                             {ManagedColorKey::BtnPressed, Color(0.3f, 0.3f, 0.3f)},
                             {ManagedColorKey::BtnDisabled, Color(0.2f, 0.2f, 0.2f, 0.5f)}};
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        // The echo switch is static, so it is turned back on for whatever runs next in the same
        // process.
        engine::Log::SetEchoToStderr(true);
    }
};

TEST_F(StyleManagerTest, GetColorFindsTheFirstSettingAndOverridesOnlyItsAlpha)
{
    struct Case {
        ManagedColorKey key;
        float overrideAlpha;
        Color expected;
    };
    // -1 keeps the stored alpha, so bg stays at 0.8, while 0 is a real override and takes it to 0.
    const Case cases[] = {
        {ManagedColorKey::Bg, -1, bg},
        {ManagedColorKey::Bg, 0.5f, bg.WithAlpha(0.5f)},
        {ManagedColorKey::Bg, 0, bg.WithAlpha(0)},
        {ManagedColorKey::Fg, -1, fg},
        {ManagedColorKey::Hilite, -1, Color(0, 1, 1, 1)},
        {ManagedColorKey::Hilite, 0.5f, Color(0, 1, 1, 1)}, // a missing key ignores the override
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        SCOPED_TRACE(c.overrideAlpha);
        EXPECT_EQ(style->GetColor(c.key, c.overrideAlpha), c.expected);
    }
}

TEST_F(StyleManagerTest, ApplyColoursEveryMarkedElementIncludingInactiveOnes)
{
    // The image sits under an inactive parent, so a search over active nodes alone would miss it.
    Node* hidden = Node::Create("Hidden");
    hidden->SetActive(false);
    Node* image = Node::Create("Image", hidden);
    image->AddComponent<engine::Image>();
    image->AddComponent<ManagedColor>()->Key = ManagedColorKey::Bg;
    Node* camera = Node::Create("Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<ManagedColor>()->Key = ManagedColorKey::Bg;
    Node* sprite = Node::Create("Sprite");
    sprite->AddComponent<engine::SpriteRenderer>();
    sprite->AddComponent<ManagedColor>(); // Fg by default
    // Cloned before Apply: the copy turns bg only if its marker kept the key Bg instead of the
    // default Fg.
    Node* copy = Node::Instantiate(*image);

    style->Apply();
    EXPECT_EQ(image->GetComponent<engine::Image>()->color, bg);
    EXPECT_EQ(copy->GetComponent<engine::Image>()->color, bg);
    EXPECT_EQ(camera->GetComponent<engine::Camera>()->backgroundColor, bg);
    EXPECT_EQ(sprite->GetComponent<engine::SpriteRenderer>()->color, fg);
}

TEST_F(StyleManagerTest, AButtonCaptionGivesTheButtonItsColourStates)
{
    Node* buttonNode = Node::Create("Button");
    auto* fill = buttonNode->AddComponent<engine::Image>();
    auto* button = buttonNode->AddComponent<engine::Button>();
    button->targetGraphic = fill;
    Node* caption = Node::Create("Caption", buttonNode);
    caption->AddComponent<engine::Label>();
    caption->AddComponent<ManagedColor>()->Key = ManagedColorKey::Bg;

    // Only the caption is marked. The button above it takes bg as its normal colour, and its fill
    // image keeps its own white.
    caption->GetComponent<ManagedColor>()->Apply();
    EXPECT_EQ(caption->GetComponent<engine::Label>()->color, bg);
    EXPECT_EQ(fill->color, Color::white());
    EXPECT_EQ(button->colors.normalColor, bg);
    EXPECT_EQ(button->colors.highlightedColor, Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(button->colors.pressedColor, Color(0.3f, 0.3f, 0.3f));
    EXPECT_EQ(button->colors.selectedColor, Color(0, 0, 0, 0));
    EXPECT_EQ(button->colors.disabledColor, Color(0.2f, 0.2f, 0.2f, 0.5f));
    EXPECT_FLOAT_EQ(button->colors.fadeDuration, 0.1f);
}

TEST(StyleThemeTest, TheDefaultThemeHasEveryKeyAndIsCalm)
{
    StyleManager style;
    style.ColorIndex = StyleManager::DefaultColorIndex();
    // The loop relies on keys counting up from 0 with Muted as the last; a key added after Muted
    // would go unchecked.
    for (int k = 0; k <= int(ManagedColorKey::Muted); ++k)
        EXPECT_NE(style.GetColor(ManagedColorKey(k)), Color(0, 1, 1, 1)) << "key " << k << " falls back to cyan";
    // Light text on a dark plain background reads well: a wide brightness gap.
    auto luma = [](Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    // The difference is signed, so Fg must be the lighter one. For scale, the fixture's fg and bg
    // give about 0.893 and 0.186, a gap of 0.71.
    EXPECT_GT(luma(style.GetColor(ManagedColorKey::Fg)) - luma(style.GetColor(ManagedColorKey::Bg)), 0.6f);
    EXPECT_EQ(style.GetColor(ManagedColorKey::Invisible).a, 0.0f);
    EXPECT_EQ(style.GetColor(ManagedColorKey::InvisibleBlack).a, 0.0f);
}

} // namespace
