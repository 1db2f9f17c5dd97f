// The first window's size against a display's usable area: shape kept, title bar left room.
#include <gtest/gtest.h>

#include "engine/app/game_loop.h"

namespace {

struct Case {
    int width, height, usableWidth, usableHeight;
    int expectWidth, expectHeight;
};

TEST(WindowFitTest, ShrinksOnlyWhatDoesNotFitAndKeepsTheShape)
{
    const Case cases[] = {
        {540, 960, 1366, 740, 380, 676},    // a laptop with a panel: the phone shape, smaller
        {540, 960, 1920, 1050, 540, 960},   // fits: left alone
        {1600, 900, 1280, 760, 1237, 696},  // a remembered wide window on a smaller display
        {540, 960, 0, 0, 540, 960},         // no usable area reported: nothing to fit
    };
    for (const Case& c : cases) {
        int w = c.width, h = c.height;
        engine::GameLoop::FitWindowInside(w, h, c.usableWidth, c.usableHeight);
        EXPECT_EQ(w, c.expectWidth) << c.width << "x" << c.height << " in " << c.usableWidth << "x" << c.usableHeight;
        EXPECT_EQ(h, c.expectHeight) << c.width << "x" << c.height << " in " << c.usableWidth << "x" << c.usableHeight;
        if (c.expectWidth != c.width) {
            EXPECT_NEAR(double(w) / h, double(c.width) / c.height, 0.01);
        }
    }
}

} // namespace
