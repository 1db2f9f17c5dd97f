// Discs, rounded rectangles and rings drawn by the headless renderer, measured against their true
// coverage: a soft edge (pixels part-covered take part of the colour) and no facets (no pixel far from
// the true shape), from a dot of a few pixels to a disc the size of a 3x phone's ceremony.
#include <algorithm>
#include <cmath>

#include "engine/render/soft_shape.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;

namespace {

class SoftShapeTest : public engine::testing::UiTest {
protected:
    // How much of pixel (x, y) (bottom-left origin) lies inside the disc, from 16 x 16 samples.
    static float DiscCoverage(int x, int y, Vector2 centre, float radius)
    {
        const float d = std::hypot(float(x) + 0.5f - centre.x, float(y) + 0.5f - centre.y);
        if (d < radius - 1) return 1;
        if (d > radius + 1) return 0;
        int inside = 0;
        for (int sy = 0; sy < 16; ++sy)
            for (int sx = 0; sx < 16; ++sx) {
                const float px = float(x) + (float(sx) + 0.5f) / 16 - centre.x;
                const float py = float(y) + (float(sy) + 0.5f) / 16 - centre.y;
                inside += px * px + py * py <= radius * radius;
            }
        return float(inside) / 256;
    }
    struct EdgeReport {
        float worstError = 0; // the largest difference from the true coverage, 0..1
        float meanEdgeError = 0; // the mean difference over the edge pixels
        int edgePixels = 0;   // pixels the rim crosses (true coverage 0.2 .. 0.8)
        int softPixels = 0;   // of those, the ones drawn part-way (0.05 .. 0.95)
    };
    // White on the black clear: a pixel's red is its coverage.
    static EdgeReport MeasureDisc(Vector2 centre, float radius)
    {
        EdgeReport report;
        const int r = int(std::ceil(radius)) + 2;
        for (int y = int(centre.y) - r; y <= int(centre.y) + r; ++y)
            for (int x = int(centre.x) - r; x <= int(centre.x) + r; ++x) {
                const float truth = DiscCoverage(x, y, centre, radius);
                const float drawn = Renderer::ReadPixel(x, y).r;
                report.worstError = std::max(report.worstError, std::fabs(drawn - truth));
                if (truth > 0.2f && truth < 0.8f) {
                    ++report.edgePixels;
                    report.meanEdgeError += std::fabs(drawn - truth);
                    report.softPixels += drawn > 0.05f && drawn < 0.95f;
                }
            }
        if (report.edgePixels) report.meanEdgeError /= float(report.edgePixels);
        return report;
    }
};

TEST_F(SoftShapeTest, DiscsFollowTheirTrueEdgeAtEverySize)
{
    // Radii in pixels: a page dot at 540 x 960, a pack circle, and the 3x ceremony's 640-unit radial
    // (1170 x 2532: 640 x 1.32 / 2).
    for (float radius : {4.5f, 37.0f, 422.0f}) {
        SCOPED_TRACE(radius);
        Image* disc = AddImage("Disc", nullptr, 540 - radius, 960.3f - radius, 2 * radius, 2 * radius);
        disc->cornerRadius = Image::Round;
        Renderer::DrawFrame();
        const EdgeReport report = MeasureDisc({540, 960.3f}, radius);
        // The software rasteriser puts vertices on whole pixels, so a pixel may be off by half a
        // pixel's worth; a texture magnified or a polygon's facets are off by a whole one, and their
        // rims are mostly all-or-nothing (measured: worst 0.97-1.0, mean 0.39-0.46, soft 0-44 %).
        EXPECT_LT(report.worstError, 0.75f);
        EXPECT_LT(report.meanEdgeError, 0.3f);
        ASSERT_GT(report.edgePixels, 0);
        EXPECT_GE(report.softPixels * 3, report.edgePixels * 2) << report.softPixels << " of " << report.edgePixels;
        Node::DestroyImmediate(disc->node());
        // The chords stay within a fifth of a pixel of the arc.
        EXPECT_LE(SoftShapeChordError(radius, SoftShapeQuarterSegments(radius)), 0.2f);
    }
}

TEST_F(SoftShapeTest, RoundedCornersRingsAndSlices)
{
    // A 400 x 200 card with 40-pixel corners: straight edges sharp, the corner's diagonal cut off.
    Image* card = AddImage("Card", nullptr, 100, 100, 400, 200);
    card->cornerRadius = 40;
    // A ring 10 pixels wide round a 200-pixel disc.
    Image* ring = AddImage("Ring", nullptr, 600, 100, 200, 200);
    ring->cornerRadius = Image::Round;
    ring->outlineWidth = 10;
    // Half a disc filled clockwise from the top: the right half.
    Image* slice = AddImage("Slice", nullptr, 100, 1000, 200, 200);
    slice->cornerRadius = Image::Round;
    slice->type = ImageType::Filled;
    slice->fillMethod = FillMethod::Radial360;
    slice->fillOrigin = 2;
    slice->fillAmount = 0.5f;
    Renderer::DrawFrame();
    auto red = [](int x, int y) { return Renderer::ReadPixel(x, y).r; };
    EXPECT_GT(red(300, 102), 0.99f);     // along the bottom edge
    EXPECT_GT(red(102, 200), 0.99f);     // along the left edge
    EXPECT_LT(red(103, 103), 0.01f);     // the corner is round
    EXPECT_GT(red(100 + 12, 100 + 12), 0.99f); // inside the arc (40 - 28 * sqrt 2 > 0)
    EXPECT_LT(red(700, 200), 0.01f);     // the ring's hole
    EXPECT_GT(red(604, 200), 0.99f);     // its band
    const float bandEdge = red(609, 200) + red(610, 200); // the hole's rim, half in, half out
    EXPECT_GT(bandEdge, 0.3f);
    EXPECT_LT(bandEdge, 1.7f);
    EXPECT_GT(red(250, 1100), 0.99f);    // the slice's right half
    EXPECT_LT(red(150, 1100), 0.01f);    // not its left
    EXPECT_LT(red(290, 1190), 0.01f);    // and round: the rect's corner stays empty
}

TEST_F(SoftShapeTest, AHalfClearCardIsEvenAllOver)
{
    // The inside is drawn in pieces: none may leave a gap or cover another twice.
    for (Vector2 size : {Vector2{400, 200}, Vector2{400, 120}, Vector2{160, 160}}) {
        SCOPED_TRACE(size.x * 1000 + size.y);
        Image* card = AddImage("Card", nullptr, 100.4f, 100.7f, size.x, size.y, Color(1, 1, 1, 0.5f));
        card->cornerRadius = size.x == size.y ? Image::Round : 60;
        Renderer::DrawFrame();
        const float middle = Renderer::ReadPixel(int(100 + size.x / 2), int(100 + size.y / 2)).r;
        EXPECT_NEAR(middle, 0.5f, 0.02f);
        // Every pixel a few pixels inside the edge, along the middle row and column and the diagonal.
        const int w = int(size.x), h = int(size.y);
        for (int x = 104; x < 100 + w - 4; ++x) EXPECT_NEAR(Renderer::ReadPixel(x, 100 + h / 2).r, middle, 0.02f) << x;
        for (int y = 104; y < 100 + h - 4; ++y) EXPECT_NEAR(Renderer::ReadPixel(100 + w / 2, y).r, middle, 0.02f) << y;
        for (int d = 30; d < std::min(w, h) / 2; ++d) EXPECT_NEAR(Renderer::ReadPixel(100 + d, 100 + d).r, middle, 0.02f) << d;
        Node::DestroyImmediate(card->node());
    }
}

} // namespace
