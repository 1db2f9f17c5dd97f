#include "game/menu/menu_widgets.h"

#include <gtest/gtest.h>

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

} // namespace
