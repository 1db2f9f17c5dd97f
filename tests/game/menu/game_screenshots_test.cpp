// The screenshot tour of a level, checked the way a player would see it: the board centred in its
// area, the menu, popup and level-complete texts present, in the style's colours.
#include <cmath>

#include "engine/render/texture.h"
#include "lib/ui/style_manager.h"
#include "tests/game/menu/level_play_fixture.h"

namespace {

using spectrel::ui::ManagedColorKey;

engine::Color Theme(ManagedColorKey key)
{
    for (const auto& setting : spectrel::ui::StyleManager::DefaultColorIndex())
        if (setting.ColorKey == key) return setting.Color;
    return {};
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    float CentreX() const { return (left + right + 1) / 2.0f; }
    float CentreY() const { return (top + bottom + 1) / 2.0f; }
};

float Distance(uint32_t rgba, engine::Color c)
{
    const float r = float(rgba >> 24) / 255, g = float((rgba >> 16) & 0xFF) / 255, b = float((rgba >> 8) & 0xFF) / 255;
    return std::max({std::abs(r - c.r), std::abs(g - c.g), std::abs(b - c.b)});
}

// Pixels of the picture in the given rows (top-down) and columns that are close to `c`, or far from it.
Box Scan(const engine::Texture& image, int fromRow, int toRow, engine::Color c, bool near, float tolerance,
         int toColumn = 1 << 30, int fromColumn = 0)
{
    Box box;
    for (int y = std::max(fromRow, 0); y < std::min(toRow, image.height()); ++y)
        for (int x = std::max(fromColumn, 0); x < std::min(toColumn, image.width()); ++x) {
            const bool close = Distance(image.GetPixelRGBA(x, y), c) <= tolerance;
            if (close != near) continue;
            ++box.count;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

class GameScreenshotsTest : public levelplay::LevelPlayFixture,
                            public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(GameScreenshotsTest, TheTourShowsACentredBoardAndReadableScreens)
{
    const int width = std::get<0>(GetParam()), height = std::get<1>(GetParam());
    const std::string shots = PathFor("shots");
    ASSERT_EQ(Play({"screenshot-tour " + shots}, std::to_string(width) + "x" + std::to_string(height)), 0);
    auto load = [&](const std::string& name) {
        auto image = engine::Texture::FromFile(shots + "/" + name + ".png");
        EXPECT_NE(image, nullptr) << name;
        if (image) {
            EXPECT_EQ(image->width(), width);
            EXPECT_EQ(image->height(), height);
        }
        return image;
    };
    // The interface is laid out in 1920 units of height; the board area leaves a top bar and a margin,
    // or in landscape a column of controls on each side and a small margin above and below.
    const float unit = float(height) / 1920;
    const bool landscape = width > height;
    const int topBar = int((landscape ? 60 : 230) * unit), bottomMargin = int((landscape ? 60 : 110) * unit);
    const int side = int((landscape ? 480 : 50) * unit);

    const auto game = load("game_screen");
    ASSERT_NE(game, nullptr);
    const Box board = Scan(*game, topBar, height, Theme(ManagedColorKey::Bg), false, 0.03f, width - side, side);
    ASSERT_GT(board.count, 0) << "no board drawn";
    EXPECT_NEAR(board.CentreX(), width / 2.0f, 2.5f);
    EXPECT_NEAR(board.CentreY(), (topBar + height - bottomMargin) / 2.0f, 2.5f);
    // It fills its area in one direction and stays inside it in the other.
    const int areaWidth = width - 2 * side, areaHeight = height - topBar - bottomMargin;
    const int boardWidth = board.right - board.left + 1, boardHeight = board.bottom - board.top + 1;
    EXPECT_LE(boardWidth, areaWidth + 3);
    EXPECT_LE(boardHeight, areaHeight + 3);
    EXPECT_TRUE(std::abs(boardWidth - areaWidth) <= 3 || std::abs(boardHeight - areaHeight) <= 3)
        << boardWidth << "x" << boardHeight << " in " << areaWidth << "x" << areaHeight;
    // The menu button's bars in the top-left corner, in the text colour: over the board, or in
    // landscape in the column beside it.
    EXPECT_GT(Scan(*game, 0, landscape ? int(190 * unit) : topBar, Theme(ManagedColorKey::Fg), true, 0.1f,
                   landscape ? side : width).count,
              20);

    // Menu and popup: a card in the middle with light captions on it, the accent on one button.
    for (const auto* name : {"game_menu", "popup"}) {
        SCOPED_TRACE(name);
        const auto shot = load(name);
        ASSERT_NE(shot, nullptr);
        const Box text = Scan(*shot, height / 4, height * 3 / 4, Theme(ManagedColorKey::Fg), true, 0.12f);
        EXPECT_GT(text.count, 150) << "no caption text";
        EXPECT_NEAR(text.CentreX(), width / 2.0f, width / 8.0f);
        EXPECT_GT(Scan(*shot, 0, height, Theme(ManagedColorKey::Hilite), true, 0.05f).count, 1000);
    }

    // Level complete: the title at the top (in landscape, on the left beside the counts), the experience
    // heart, the counts and the next button.
    const auto complete = load("level_complete");
    ASSERT_NE(complete, nullptr);
    if (landscape) {
        EXPECT_GT(Scan(*complete, height / 4, height / 2, Theme(ManagedColorKey::Fg), true, 0.12f, width / 2).count, 300)
            << "no title";
        EXPECT_GT(Scan(*complete, height / 3, height * 2 / 3, Theme(ManagedColorKey::Heart), true, 0.06f, width / 2).count, 300)
            << "no heart";
    } else {
        EXPECT_GT(Scan(*complete, 0, height / 5, Theme(ManagedColorKey::Fg), true, 0.12f).count, 300) << "no title";
        EXPECT_GT(Scan(*complete, 0, height / 3, Theme(ManagedColorKey::Heart), true, 0.06f).count, 300) << "no heart";
    }
    EXPECT_GT(Scan(*complete, height / 3, height * 2 / 3, Theme(ManagedColorKey::Fg), true, 0.12f).count, 500)
        << "no move counts";
    EXPECT_GT(Scan(*complete, height * 2 / 3, height, Theme(ManagedColorKey::Hilite), true, 0.05f).count, 1000)
        << "no next button";
}

// A portrait phone and a wide desktop window.
INSTANTIATE_TEST_SUITE_P(WindowShapes, GameScreenshotsTest,
                         ::testing::Values(std::pair<int, int>{540, 960}, std::pair<int, int>{1280, 720}));

} // namespace
