/*
 * Checks the colour tools in the order a palette meets them: simulated colour vision, the gradient
 * that gives each tile its colour from its pivot, the smallest distance between tiles that could
 * be confused, and the drawing of palettes from themes. A palette's four corner colours are spread
 * over the rectangle of the pivots, and distances are then taken in OKLab between movable tiles of
 * one shape. The first of those distances is for normal sight, which is why the tests read d[0].
 * Random draws come from seeded generators, so results repeat.
 */
#include "tools/content/palette_check.h"

#include <cmath>

#include <gtest/gtest.h>

#include "lib/game/color_utils.h"

namespace vantor::content {
namespace {

using spectrel::utils::ColorUtils;

// Turns a linear channel into its sRGB value, with a straight piece near black and a power curve
// above it; negative input gives 0. For example, 0.152286 becomes about 0.427.
float Encode(float linear) {
    linear = std::max(0.0f, linear);
    return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
}

// Greys have three equal channels, so a simulation whose weights for a channel did not add up to
// one would darken or tint them here.
TEST(SimulateVisionTest, GreysAreSeenAlikeByEveryone) {
    for (float g : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
        for (Vision v : {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
            const engine::Color seen = SimulateVision({g, g, g, 1}, v);
            EXPECT_NEAR(seen.r, g, 2e-3) << VisionName(v);
            EXPECT_NEAR(seen.g, g, 2e-3) << VisionName(v);
            EXPECT_NEAR(seen.b, g, 2e-3) << VisionName(v);
        }
}

TEST(SimulateVisionTest, PrimariesMapToTheReferenceColours) {
    // Linear responses to full red (protanopia) and full blue (tritanopia) of the published matrices.
    const engine::Color red = SimulateVision({1, 0, 0, 1}, Vision::Protanopia);
    EXPECT_NEAR(red.r, Encode(0.152286f), 1e-3);
    EXPECT_NEAR(red.g, Encode(0.114503f), 1e-3);
    EXPECT_NEAR(red.b, 0.0f, 1e-3);
    const engine::Color blue = SimulateVision({0, 0, 1, 1}, Vision::Tritanopia);
    EXPECT_NEAR(blue.r, 0.0f, 1e-3);
    EXPECT_NEAR(blue.g, Encode(0.147602f), 1e-3);
    EXPECT_NEAR(blue.b, Encode(0.303900f), 1e-3);
    // Normal vision must hand the colour back untouched, alpha included, so this compares exactly
    // and not within a tolerance.
    EXPECT_EQ(SimulateVision({0.3f, 0.6f, 0.9f, 0.5f}, Vision::Normal), engine::Color(0.3f, 0.6f, 0.9f, 0.5f));
}

TEST(SimulateVisionTest, SalmonAndGreenCollapseOnlyForDeuteranopes) {
    const engine::Color salmon{0.75f, 0.45f, 0.35f, 1}, green{0.175f, 0.65f, 0.325f, 1};
    auto seen = [&](Vision v) { return ColorUtils::DistanceOKLab(SimulateVision(salmon, v), SimulateVision(green, v)); };
    EXPECT_GT(seen(Vision::Normal), 0.2f);
    EXPECT_LT(seen(Vision::Deuteranopia), 0.005f);
    EXPECT_GT(seen(Vision::Tritanopia), 0.2f);
}

// Four unit squares with y pointing up: tiles 0 and 1 are the top row in shape A, tiles 2 and 3
// the bottom row in shape B. The tests below index tiles by this order.
Tiling TwoByTwo() {
    Tiling t;
    t.Width = 2;
    t.Height = 2;
    t.Shapes = {{"A", {{-.5, -.5}, {.5, -.5}, {.5, .5}, {-.5, .5}}, 4}, {"B", {{-.5, -.5}, {.5, -.5}, {.5, .5}, {-.5, .5}}, 4}};
    t.Tiles = {{0, {0.5, 1.5}, 0, false}, {0, {1.5, 1.5}, 0, false}, {1, {0.5, 0.5}, 0, false}, {1, {1.5, 0.5}, 0, false}};
    return t;
}

TEST(TileColorTest, CornersOfTheGradientSitAtTheExtremePivots) {
    const spectrel::data::Palette p{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    const Tiling t = TwoByTwo();
    const engine::Rect rect = PivotRect(t);
    // The rectangle spans the pivots and not the board: they run from 0.5 to 1.5 on both axes, so
    // its size is 1 by 1 on a 2 by 2 board.
    EXPECT_EQ(rect, engine::Rect(0.5f, 0.5f, 1, 1));
    auto near = [](engine::Color a, engine::Color b) {
        return std::fabs(a.r - b.r) < 2e-3 && std::fabs(a.g - b.g) < 2e-3 && std::fabs(a.b - b.b) < 2e-3;
    };
    EXPECT_TRUE(near(TileColor(p, rect, {0.5, 1.5}), p.Color1)); // top-left
    EXPECT_TRUE(near(TileColor(p, rect, {1.5, 1.5}), p.Color2)); // top-right
    EXPECT_TRUE(near(TileColor(p, rect, {0.5, 0.5}), p.Color3)); // bottom-left
    EXPECT_TRUE(near(TileColor(p, rect, {1.5, 0.5}), p.Color4)); // bottom-right
}

TEST(MinSameShapeDistancesTest, ComparesOnlyMovableTilesOfOneShape) {
    // Top row red and red (shape A), bottom row two blues (shape B) far from red.
    const spectrel::data::Palette same{{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0.2f, 0.2f, 1, 1}};
    Tiling t = TwoByTwo();
    auto d = MinSameShapeDistances(t, same, PivotRect(t));
    // The two reds share a shape and a colour, so the smallest distance is 0 and the palette must
    // be refused.
    EXPECT_NEAR(d[0], 0.0f, 1e-6);
    EXPECT_FALSE(PassesThreshold(d));
    // Locking one of the reds leaves only the blues to tell apart.
    t.Tiles[1].Locked = true;
    d = MinSameShapeDistances(t, same, PivotRect(t));
    // Measured directly, without any simulation, so the match also shows that entry 0 stands for
    // normal sight.
    const float blues = ColorUtils::DistanceOKLab({0, 0, 1, 1}, {0.2f, 0.2f, 1, 1});
    EXPECT_NEAR(d[0], blues, 1e-4);
    // Tiles of different shapes are never compared, however close.
    t.Tiles[1].Locked = false;
    // After this exchange tiles 0 and 3 form shape A, red and light blue, while tiles 1 and 2 form
    // shape B, red and blue. The equal reds are now in different shapes and must not pull the
    // minimum to 0.
    t.Tiles[1].ShapeIndex = 1;
    t.Tiles[3].ShapeIndex = 0;
    d = MinSameShapeDistances(t, same, PivotRect(t));
    EXPECT_GT(d[0], 0.1f);
}

TEST(DrawThemePaletteTest, CornersKeepToTheThemeAndRepeatForASeed) {
    std::string error;
    const auto themes = LoadThemePalettes(std::string(VANTOR_TEXTS_DIR) + "/theme_palettes.json", &error);
    ASSERT_TRUE(themes) << error;
    ASSERT_GE(themes->size(), 123u);
    for (const ThemePalette& theme : *themes) {
        SCOPED_TRACE(theme.Title);
        // Two generators with one seed advance side by side. Agreement in later rounds also shows
        // that both draws use up the same amount of randomness.
        Rng a(77), b(77);
        for (int i = 0; i < 12; ++i) {
            const spectrel::data::Palette p = DrawThemePalette(theme, 0, true, a), q = DrawThemePalette(theme, 0, true, b);
            EXPECT_EQ(p, q);
            for (engine::Color c : {p.Color1, p.Color2, p.Color3, p.Color4}) {
                const auto lab = ColorUtils::SRGBToOKLab(c);
                // The slack is wider at the dark end than at the light one: a theme from 0.5 to
                // 0.93 accepts 0.42 to 0.96.
                EXPECT_GE(lab.L, theme.Lightness0 - 0.08f);
                EXPECT_LE(lab.L, theme.Lightness1 + 0.03f);
                // Hue only means something where there is colour to see.
                const float chroma = std::hypot(lab.A, lab.B);
                if (chroma > 0.03f) {
                    // atan2 yields -180 to 180 degrees while themes may count up to 360, so
                    // HoldsHue has to treat -20 as 340. The 12 is slack in degrees.
                    EXPECT_TRUE(theme.HoldsHue(std::atan2(lab.B, lab.A) * engine::Rad2Deg, 12))
                        << "hue " << std::atan2(lab.B, lab.A) * engine::Rad2Deg;
                }
                EXPECT_LE(chroma, theme.Chroma + 0.02f);
            }
        }
    }
}

TEST(DrawThemePaletteTest, StrongerStagesKeepDenseBoardsApart) {
    // A pale, narrow theme on a board of about 120 tiles: the first stage cannot carry the floor, a stronger one can.
    const ThemePalette fog{"Fog", 200, 270, 0.5f, 0.93f, 0.04f, "soft greys"};
    Rng rng(5);
    Tiling board = MakeTiling(Family::Square, 120, 1.33, rng);
    const engine::Rect rect = PivotRect(board);
    // Returns the best smallest distance among 40 draws, so a single good palette is enough. The
    // shared generator moves on with each call, so swapping the two calls below would change the
    // palettes they see.
    auto best = [&](int stage) {
        float top = 0;
        for (int i = 0; i < 40; ++i)
            top = std::max(top, MinSameShapeDistances(board, DrawThemePalette(fog, stage, true, rng), rect)[0]);
        return top;
    };
    EXPECT_LT(best(0), MinTileColorDistance);
    EXPECT_GE(best(MaxPaletteStage), MinTileColorDistance);
}

TEST(ThemePaletteTest, HueRunsMayWrapPastTheTop) {
    const ThemePalette pink{"Pink", 340, 20, 0.5f, 0.9f, 0.1f, ""};
    // From 340 up to 360 is 20 degrees, and on to 20 is another 20.
    EXPECT_FLOAT_EQ(pink.HueSpan(), 40);
    EXPECT_TRUE(pink.HoldsHue(355, 0));
    EXPECT_TRUE(pink.HoldsHue(10, 0));
    EXPECT_FALSE(pink.HoldsHue(180, 0));
    // Slack 5 stretches the end of the run from 20 to 25, so 30 falls outside and 24 below is
    // held.
    EXPECT_FALSE(pink.HoldsHue(30, 5));
    EXPECT_TRUE(pink.HoldsHue(24, 5));
    const ThemePalette wheel{"All", 0, 360, 0.5f, 0.9f, 0.1f, ""};
    // Ends 0 and 360 are the same direction, yet the span must stay a full turn and not shrink to
    // 0.
    EXPECT_FLOAT_EQ(wheel.HueSpan(), 360);
    EXPECT_TRUE(wheel.HoldsHue(123, 0));
}

} // namespace
} // namespace vantor::content
