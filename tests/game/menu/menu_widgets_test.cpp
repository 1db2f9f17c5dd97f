#include "game/menu/menu_widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace {

// The heart of the level-complete screen is drawn whole: nothing touches the picture's border.
TEST(MenuWidgetsTest, TheHeartIsWholeInsideItsPicture)
{
    const auto heart = vantor::menu::HeartSprite();
    ASSERT_TRUE(heart && heart->texture);
    const engine::Texture& t = *heart->texture;
    auto alpha = [&t](int x, int y) { return t.GetPixelRGBA(x, y) & 0xFF; };
    const int w = t.width(), h = t.height();
    for (int i = 0; i < w; ++i) {
        EXPECT_EQ(alpha(i, 0), 0u) << "top row, x " << i;
        EXPECT_EQ(alpha(i, h - 1), 0u) << "bottom row, x " << i;
    }
    for (int j = 0; j < h; ++j) {
        EXPECT_EQ(alpha(0, j), 0u) << "left column, y " << j;
        EXPECT_EQ(alpha(w - 1, j), 0u) << "right column, y " << j;
    }
    EXPECT_EQ(alpha(w / 2, h / 2), 255u);
    // Near the top: the dip between the lobes is empty, the lobes are not.
    const int row = h * 12 / 100;
    EXPECT_EQ(alpha(w / 2, row), 0u);
    EXPECT_EQ(alpha(w / 2 - w * 23 / 100, row), 255u);
}

// The daily limits' signs say what they count: a clock with its rim and two hands and an empty face
// between them, and two arrows pointing opposite ways (a swap), each head on its own side.
TEST(MenuWidgetsTest, TheLimitSignsAreAClockAndASwap)
{
    struct Probe {
        float u, v; // over the picture, v down
        bool inked;
        const char* what;
    };
    const struct {
        std::shared_ptr<engine::Sprite> sprite;
        std::vector<Probe> probes;
    } signs[] = {
        {vantor::menu::ClockSprite(),
         {{0.5f, 0.09f, true, "the rim at twelve"}, {0.91f, 0.5f, true, "the rim at three"},
          {0.5f, 0.3f, true, "the minute hand"}, {0.64f, 0.5f, true, "the hour hand"},
          {0.3f, 0.62f, false, "the face between the hands"}, {0.04f, 0.04f, false, "outside the rim"}}},
        {vantor::menu::MovesSprite(),
         {{0.4f, 0.33f, true, "the upper shaft"}, {0.68f, 0.2f, true, "the upper head, on the right"},
          {0.32f, 0.2f, false, "no head on the upper arrow's left"}, {0.6f, 0.67f, true, "the lower shaft"},
          {0.32f, 0.8f, true, "the lower head, on the left"}, {0.68f, 0.8f, false, "no head on the lower arrow's right"},
          {0.5f, 0.5f, false, "the gap between the arrows"}}},
    };
    for (const auto& sign : signs) {
        ASSERT_TRUE(sign.sprite && sign.sprite->texture);
        const engine::Texture& t = *sign.sprite->texture;
        for (const Probe& p : sign.probes) {
            const unsigned alpha = t.GetPixelRGBA(int(p.u * float(t.width())), int(p.v * float(t.height()))) & 0xFF;
            EXPECT_EQ(alpha > 128, p.inked) << p.what << ": alpha " << alpha;
        }
    }
}

} // namespace
