/*
 * Checks the easing curves against one shared table that pairs each curve with its name and its
 * value at half time. One test samples fixed points and bad input, one looks for jumps between
 * close samples, and one converts names both ways. A curve without a row in the table is checked
 * by none of them.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {
struct EaseCase {
    Ease ease;
    const char* name;
    float mid; // value at t = 0.5
};

// Each Out value is one minus its In value: InQuad gives 0.5 * 0.5 = 0.25 and OutQuad 0.75. Every
// InOut curve crosses 0.5.
const EaseCase Cases[] = {
    {Ease::Linear, "Linear", 0.5f},
    {Ease::InSine, "InSine", 0.292893f},      {Ease::OutSine, "OutSine", 0.707107f},
    {Ease::InOutSine, "InOutSine", 0.5f},     {Ease::InQuad, "InQuad", 0.25f},
    {Ease::OutQuad, "OutQuad", 0.75f},        {Ease::InOutQuad, "InOutQuad", 0.5f},
    {Ease::InCubic, "InCubic", 0.125f},       {Ease::OutCubic, "OutCubic", 0.875f},
    {Ease::InOutCubic, "InOutCubic", 0.5f},   {Ease::InQuart, "InQuart", 0.0625f},
    {Ease::OutQuart, "OutQuart", 0.9375f},    {Ease::InOutQuart, "InOutQuart", 0.5f},
    {Ease::InQuint, "InQuint", 0.03125f},     {Ease::OutQuint, "OutQuint", 0.96875f},
    {Ease::InOutQuint, "InOutQuint", 0.5f},   {Ease::InExpo, "InExpo", 0.03125f},
    {Ease::OutExpo, "OutExpo", 0.96875f},     {Ease::InOutExpo, "InOutExpo", 0.5f},
    {Ease::InCirc, "InCirc", 0.133975f},      {Ease::OutCirc, "OutCirc", 0.866025f},
    {Ease::InOutCirc, "InOutCirc", 0.5f},     {Ease::InBack, "InBack", -0.0876975f},
    {Ease::OutBack, "OutBack", 1.0876975f},   {Ease::InOutBack, "InOutBack", 0.5f},
    {Ease::InElastic, "InElastic", -0.015625f}, {Ease::OutElastic, "OutElastic", 1.015625f},
    {Ease::InOutElastic, "InOutElastic", 0.5f}, {Ease::InBounce, "InBounce", 0.234375f},
    {Ease::OutBounce, "OutBounce", 0.765625f},  {Ease::InOutBounce, "InOutBounce", 0.5f},
};
} // namespace

TEST(EaseTest, EveryCurveAtStartMiddleAndEnd)
{
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
        // The table holds rounded decimals, so the middle needs a tolerance, unlike the ends.
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.mid, 1e-5f);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
        // Out of range and NaN input is clamped, never extrapolated.
        EXPECT_FLOAT_EQ(Evaluate(c.ease, -0.5f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 1.5f), 1.0f);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, std::nanf("")), 0.0f);
    }
}

TEST(EaseTest, CurvesAreContinuousAcrossTheirPieces)
{
    // The two halves of InOut curves and the bounce arcs must meet; a wrong constant shows as a jump.
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        float prev = Evaluate(c.ease, 0.0f);
        for (int i = 1; i <= 1000; ++i) {
            float v = Evaluate(c.ease, i / 1000.0f);
            // The limit must clear curves that are steep but unbroken: InCirc climbs about 0.045
            // in its last step of 0.001.
            EXPECT_LT(std::fabs(v - prev), 0.06f) << "at t=" << i / 1000.0f;
            prev = v;
        }
    }
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesAreNone)
{
    for (const auto& c : Cases) {
        auto e = EaseByName(c.name);
        // This has to be an assert, because the next line dereferences the optional.
        ASSERT_TRUE(e.has_value()) << c.name;
        EXPECT_EQ(*e, c.ease);
        EXPECT_STREQ(EaseName(c.ease), c.name);
    }
    // Lookup is case sensitive and matches the whole name, so a known name with a letter added
    // also fails.
    EXPECT_FALSE(EaseByName("outquad").has_value());
    EXPECT_FALSE(EaseByName("").has_value());
    EXPECT_FALSE(EaseByName("OutQuadX").has_value());
}
