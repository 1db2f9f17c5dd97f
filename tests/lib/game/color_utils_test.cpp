/*
 * Checks ColorUtils conversions, grading, corner blending, hue rotation and colour distance
 * against fixed numbers. Where a conversion has an inverse, the tests also go there and back, so
 * an error in one direction cannot hide. The tests share no state, since ColorUtils is called
 * through static functions only. Colour comparisons mostly go through ExpectColor, which looks at
 * alpha too, so an expected colour written with three components stands for an opaque one.
 */
#include "lib/game/color_utils.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Color;
using engine::Vector2;
using spectrel::utils::ColorUtils;

namespace {

// Uses one absolute tolerance for all four channels and goes on after a mismatch, so a failed run
// lists each channel that is off.
void ExpectColor(Color actual, Color expected, float eps = 1e-4f)
{
    EXPECT_NEAR(actual.r, expected.r, eps);
    EXPECT_NEAR(actual.g, expected.g, eps);
    EXPECT_NEAR(actual.b, expected.b, eps);
    EXPECT_NEAR(actual.a, expected.a, eps);
}

// Hue is a fraction of a full turn. Values just above 0 and just below 1 are nearly the same red
// but far apart as numbers, so the tests compare hues well away from that seam.
float Hue(Color c) { return ColorUtils::RGBToHSV(c)[0]; }

} // namespace

TEST(ColorUtilsTest, OKLabMatchesPublishedReferenceValues)
{
    struct Case {
        Color srgb;
        float L, A, B;
    };
    const Case cases[] = {
        {{1, 1, 1}, 1.0f, 0.0f, 0.0f},
        {{0, 0, 0}, 0.0f, 0.0f, 0.0f},
        {{1, 0, 0}, 0.62796f, 0.22486f, 0.12585f},
        {{0, 1, 0}, 0.86644f, -0.23389f, 0.17950f},
        {{0, 0, 1}, 0.45201f, -0.03246f, -0.31153f},
    };
    for (const Case& c : cases) {
        ColorUtils::OKLabColor lab = ColorUtils::SRGBToOKLab(c.srgb);
        EXPECT_NEAR(lab.L, c.L, 2e-4f);
        EXPECT_NEAR(lab.A, c.A, 2e-4f);
        EXPECT_NEAR(lab.B, c.B, 2e-4f);
        // The way back starts from the computed value, not from the rounded table, so rounding in
        // the table does not add to the round trip error.
        ExpectColor(ColorUtils::OKLabToSRGB(lab), c.srgb, 2e-4f);
    }
    // The round trip holds inside the gamut.
    for (Color c : {Color(0.2f, 0.5f, 0.8f), Color(0.9f, 0.1f, 0.4f), Color(0.03f, 0.03f, 0.03f)})
        ExpectColor(ColorUtils::OKLabToSRGB(ColorUtils::SRGBToOKLab(c)), c, 1e-4f);
}

TEST(ColorUtilsTest, TransferFunctionsAndCubeRoot)
{
    // 0.04045 is the knee of the sRGB curve and still belongs to the straight part. Above it the
    // power curve applies: 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.21404.
    EXPECT_FLOAT_EQ(ColorUtils::SRGBChannelToLinear(0.04045f), 0.04045f / 12.92f);
    EXPECT_NEAR(ColorUtils::SRGBChannelToLinear(0.5f), 0.21404f, 1e-5f);
    // Input beyond 0 to 1 must land exactly on the end values, hence the exact comparisons.
    EXPECT_EQ(ColorUtils::SRGBChannelToLinear(-0.5f), 0);
    EXPECT_EQ(ColorUtils::SRGBChannelToLinear(2), 1);
    EXPECT_EQ(ColorUtils::LinearChannelToSRGB(-1), 0);
    // 0.003 lies below the knee on the linear side, about 0.00313, so it is only multiplied by
    // 12.92.
    EXPECT_FLOAT_EQ(ColorUtils::LinearChannelToSRGB(0.003f), 12.92f * 0.003f);
    EXPECT_NEAR(ColorUtils::LinearChannelToSRGB(0.21404f), 0.5f, 1e-5f);
    EXPECT_NEAR(ColorUtils::CubeRoot(27), 3, 1e-5f);
    // The root has to keep the sign of its argument. std::pow with a negative base and the
    // exponent 1/3 would give NaN here.
    EXPECT_NEAR(ColorUtils::CubeRoot(-8), -2, 1e-5f);
    EXPECT_EQ(ColorUtils::CubeRoot(0), 0);
}

TEST(ColorUtilsTest, OutOfGamutIsClampedWithOpaqueAlpha)
{
    // Unclamped, this colour has linear channels of about 1.20, -0.31 and 2.59, so it exercises
    // both ends of the clamp at once.
    Color c = ColorUtils::OKLabToSRGB({0.7f, 0.4f, -0.4f});
    for (float ch : {c.r, c.g, c.b}) {
        EXPECT_GE(ch, 0);
        EXPECT_LE(ch, 1);
    }
    EXPECT_EQ(c.a, 1);
    // A neutral lightness of 2 cubes to 8 in each linear channel, and all three clamp to exactly
    // white.
    EXPECT_EQ(ColorUtils::OKLabToSRGB({2, 0, 0}), Color(1, 1, 1, 1));
}

TEST(ColorUtilsTest, GradeShiftsWarmAndCool)
{
    ColorUtils::OKLabColor lab{0.5f, 0.1f, -0.05f};
    struct Case {
        float warmCool, chroma, A, B;
    };
    // Chroma scales first, then the shift is added unscaled. Warm adds up to 0.04 to A and 0.12 to
    // B, while cool changes B alone. In the last row chroma 0 removes the original colour, leaving
    // 0.5 * 0.04 = 0.02 and 0.5 * 0.12 = 0.06.
    const Case cases[] = {
        {0, 1, 0.1f, -0.05f},
        {-1, 1, 0.1f, -0.17f},   // cool: only towards blue
        {1, 1, 0.14f, 0.07f},    // warm: towards red and yellow
        {0, 2, 0.2f, -0.1f},
        {0.5f, 0, 0.02f, 0.06f},
    };
    for (const Case& c : cases) {
        ColorUtils::OKLabColor g = ColorUtils::GradeOKLab(lab, c.warmCool, c.chroma);
        // Neither parameter may change lightness.
        EXPECT_FLOAT_EQ(g.L, 0.5f);
        EXPECT_NEAR(g.A, c.A, 1e-6f);
        EXPECT_NEAR(g.B, c.B, 1e-6f);
    }
    // The neutral grade keeps the colour and its alpha.
    ExpectColor(ColorUtils::GradeInOKLab({0.3f, 0.6f, 0.2f, 0.4f}, 0, 1), {0.3f, 0.6f, 0.2f, 0.4f});
}

TEST(ColorUtilsTest, BiLerpCornersInEveryMode)
{
    // Two corners are translucent, which shows whether each mode blends alpha as well, even where
    // the colour conversion itself yields an opaque result.
    Color c1{1, 0, 0, 1}, c2{0, 1, 0, 0.5f}, c3{0, 0, 1, 1}, c4{1, 1, 0, 0.25f};
    using Fn = Color (*)(Vector2, Color, Color, Color, Color);
    // The casts give the entries one pointer type, so the braces form a single list and the same
    // checks run for each mode.
    for (Fn f : {Fn(&ColorUtils::BiLerpRGB), Fn(&ColorUtils::BiLerpHSV), Fn(&ColorUtils::BiLerpOKLab)}) {
        // Colour corners go row by row: c3 is at (0, 1) and c4 at (1, 1). BiLerpValue below has
        // these last two the other way round, so the argument orders are not interchangeable.
        ExpectColor(f({0, 0}, c1, c2, c3, c4), c1, 2e-4f);
        ExpectColor(f({1, 0}, c1, c2, c3, c4), c2, 2e-4f);
        ExpectColor(f({0, 1}, c1, c2, c3, c4), c3, 2e-4f);
        ExpectColor(f({1, 1}, c1, c2, c3, c4), c4, 2e-4f);
        Color same{0.2f, 0.4f, 0.6f, 1};
        // The last point lies outside the unit square. Equal corners must still give the same
        // colour there, because the blend weights sum to 1.
        for (Vector2 p : {Vector2{0.3f, 0.7f}, Vector2{0.5f, 0.5f}, Vector2{1.5f, -0.5f}})
            ExpectColor(f(p, same, same, same, same), same, 2e-4f);
    }
    // At the centre each corner weighs a quarter: red is (1 + 0 + 0 + 1) / 4 = 0.5 and alpha is (1
    // + 0.5 + 1 + 0.25) / 4 = 0.6875.
    ExpectColor(ColorUtils::BiLerpRGB({0.5f, 0.5f}, c1, c2, c3, c4), {0.5f, 0.5f, 0.25f, 0.6875f});
    // BiLerpValue walks the corners round the square.
    EXPECT_FLOAT_EQ(ColorUtils::BiLerpValue({1, 1}, {1, 2, 3, 4}), 3);
    EXPECT_FLOAT_EQ(ColorUtils::BiLerpValue({0, 1}, {1, 2, 3, 4}), 4);
    EXPECT_FLOAT_EQ(ColorUtils::BiLerpValue({0.5f, 0.5f}, {1, 2, 3, 4}), 2.5f);
}

TEST(ColorUtilsTest, HsvInterpolatesHueWithoutWrapping)
{
    // The two reds are only a tenth of a turn apart across the seam, but the plain mean of 0.95
    // and 0.05 is 0.5.
    Color redA = ColorUtils::HSVToRGB(0.95f, 1, 1);
    Color redB = ColorUtils::HSVToRGB(0.05f, 1, 1);
    Color mid = ColorUtils::BiLerpHSV({0.5f, 0}, redA, redB, redA, redB);
    EXPECT_NEAR(Hue(mid), 0.5f, 1e-4f); // cyan, the long way round
    ExpectColor(mid, {0, 1, 1, 1}, 1e-4f);
}

TEST(ColorUtilsTest, HsvConversions)
{
    struct Case {
        Color rgb;
        float h, s, v;
    };
    // Grey has no hue, and black would also divide by a zero maximum for its saturation, so those
    // results are fixed at 0. Orange is halfway from red to yellow, half of a sixth of a turn,
    // hence 1/12.
    const Case cases[] = {
        {{1, 0, 0}, 0, 1, 1},        {{0, 1, 0}, 1.0f / 3, 1, 1}, {{0, 0, 1}, 2.0f / 3, 1, 1},
        {{1, 0, 1}, 5.0f / 6, 1, 1}, {{0.5f, 0.5f, 0.5f}, 0, 0, 0.5f}, {{0, 0, 0}, 0, 0, 0},
        {{1, 0.5f, 0}, 1.0f / 12, 1, 1},
    };
    for (const Case& c : cases) {
        auto hsv = ColorUtils::RGBToHSV(c.rgb);
        EXPECT_NEAR(hsv[0], c.h, 1e-5f);
        EXPECT_NEAR(hsv[1], c.s, 1e-5f);
        EXPECT_NEAR(hsv[2], c.v, 1e-5f);
        ExpectColor(ColorUtils::HSVToRGB(hsv[0], hsv[1], hsv[2]), {c.rgb.r, c.rgb.g, c.rgb.b, 1}, 1e-5f);
    }
    // Back to RGB without clamping values above 1.
    EXPECT_FLOAT_EQ(ColorUtils::HSVToRGB(0, 1, 1.5f).r, 1.5f);
}

TEST(ColorUtilsTest, RotateHue)
{
    Color c = ColorUtils::HSVToRGB(0.1f, 0.8f, 0.9f);
    c.a = 0.3f;
    Color full = ColorUtils::RotateHue(c, 360);
    EXPECT_NEAR(Hue(full), 0.1f, 1e-5f);
    ExpectColor(full, {c.r, c.g, c.b, 1}, 1e-5f); // alpha becomes 1
    // 0.1 - 0.25 is -0.15, which has to wrap up to 0.85 rather than stay negative.
    EXPECT_NEAR(Hue(ColorUtils::RotateHue(c, -90)), 0.85f, 1e-5f);
    EXPECT_NEAR(Hue(ColorUtils::RotateHue(c, 90)), 0.35f, 1e-5f);
    // -810 degrees is two and a quarter turns, so adding a single turn would not bring the hue
    // back into range. The tolerance is wider for the larger intermediate value.
    EXPECT_NEAR(Hue(ColorUtils::RotateHue(c, -810)), 0.85f, 1e-4f);
}

TEST(ColorUtilsTest, DistanceOKLabIgnoresAlpha)
{
    EXPECT_NEAR(ColorUtils::DistanceOKLab({1, 1, 1, 1}, {0, 0, 0, 0}), 1, 1e-4f);
    EXPECT_EQ(ColorUtils::DistanceOKLab({0.3f, 0.2f, 0.1f, 1}, {0.3f, 0.2f, 0.1f, 0}), 0);
    // The expected differences come from the red and blue rows of the reference table, such as
    // 0.62796 - 0.45201 = 0.17595 for lightness.
    float d = ColorUtils::DistanceOKLab({1, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(d, std::sqrt(0.17595f * 0.17595f + 0.25732f * 0.25732f + 0.43738f * 0.43738f), 5e-4f);
}
