/*
 * Checks that BoardVoronoiBuilder divides a rectangle into one cell per usable site, and that its
 * helpers separate coinciding points and tidy cell outlines. The regions come back in the order of
 * the sites, and the tests pair the two lists by index. ExpectPartition carries most of the
 * weight: it combines a total-area check with random samples compared against a brute-force
 * nearest-site search. The MakeUniquePoint tests share a set of text keys between calls, because
 * that set is what marks a position as taken.
 */
#include "lib/game/board_voronoi_builder.h"

#include <cmath>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

namespace spectrel::game {
namespace {

using engine::Rect;
using engine::Vector2;

// Shoelace formula. The result is signed: counter-clockwise outlines count as positive, clockwise
// ones would lower the sum in ExpectPartition, and an empty region gives 0.
double Area(const std::vector<Vector2>& poly)
{
    double s = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return s * 0.5;
}

// Strictly inside a counter-clockwise convex polygon (a margin keeps boundary samples out).
bool InsideConvex(const std::vector<Vector2>& poly, Vector2 p, double margin)
{
    // Sites that received no region have an empty outline and so can never own a sample.
    if (poly.size() < 3) return false;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len = std::sqrt(ex * ex + ey * ey);
        // Two equal neighbouring vertices define no direction, and dividing by their zero length
        // would give NaN.
        if (len == 0) continue;
        // The cross product divided by the edge length is the distance of p to the left of the
        // edge, so margin is in the same units as the coordinates.
        if ((ex * (p.y - a.y) - ey * (p.x - a.x)) / len < margin) return false;
    }
    return true;
}

// Every sample away from the cell borders lies in exactly one region, the one of its nearest site.
void ExpectPartition(const std::vector<Vector2>& sites, const std::vector<std::vector<Vector2>>& regions, Rect rect)
{
    // The area sum finds gaps, which the sampling below cannot: a sample inside no region is
    // skipped as a border case. The tolerance is a thousandth of the rectangle's area.
    double sum = 0;
    for (const auto& r : regions) sum += Area(r);
    EXPECT_NEAR(sum, double(rect.width) * rect.height, 1e-3 * rect.width * rect.height);

    // A fixed seed keeps the generator's sequence the same from run to run, so a failure can be
    // repeated.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> ux(rect.xMin(), rect.xMax()), uy(rect.yMin(), rect.yMax());
    for (int s = 0; s < 2000; ++s) {
        const Vector2 p(ux(gen), uy(gen));
        int inside = 0, owner = -1;
        for (size_t i = 0; i < regions.size(); ++i)
            if (InsideConvex(regions[i], p, 1e-4)) { ++inside; owner = int(i); }
        if (inside == 0) continue; // on a border
        ASSERT_EQ(inside, 1) << "overlap at " << p.x << "," << p.y;
        size_t nearest = 0;
        for (size_t i = 1; i < sites.size(); ++i)
            if (Vector2::Distance(sites[i], p) < Vector2::Distance(sites[nearest], p)) nearest = i;
        // Distances are compared instead of indices, because sites a float step apart are
        // practically equally near and either may come out as nearest.
        ASSERT_NEAR(Vector2::Distance(sites[owner], p), Vector2::Distance(sites[nearest], p), 1e-3);
    }
}

TEST(BoardVoronoiBuilderTest, GridSitesGiveSquareCellsCoveringTheRectangle)
{
    std::vector<Vector2> sites;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) sites.emplace_back(x + 0.5f, y + 0.5f);
    const Rect rect(0, 0, 4, 3);
    const auto regions = BoardVoronoiBuilder::BuildRegions(sites, rect);
    ASSERT_EQ(regions.size(), sites.size());
    for (size_t i = 0; i < sites.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Area(regions[i]), 1.0, 1e-4); // corner and edge cells are closed by the rectangle
        // Each site is 0.5 from all four sides of its unit cell, so a margin of 0.4 also pins down
        // the cell's position, not just its area.
        EXPECT_TRUE(InsideConvex(regions[i], sites[i], 0.4));
    }
    ExpectPartition(sites, regions, rect);
}

TEST(BoardVoronoiBuilderTest, RandomSitesPartitionTheRectangle)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> ux(-5, 5), uy(-2, 8);
    std::vector<Vector2> sites;
    for (int i = 0; i < 300; ++i) sites.emplace_back(ux(gen), uy(gen));
    const Rect rect(-5, -2, 10, 10);
    const auto regions = BoardVoronoiBuilder::BuildRegions(sites, rect);
    // Random sites can lie very close to a neighbour and therefore to their own border, so no
    // margin is required here.
    for (size_t i = 0; i < sites.size(); ++i) EXPECT_TRUE(InsideConvex(regions[i], sites[i], 0)) << i;
    ExpectPartition(sites, regions, rect);
}

TEST(BoardVoronoiBuilderTest, SpecialLayouts)
{
    struct Case {
        std::string name;
        std::vector<Vector2> sites;
    };
    std::vector<Case> cases = {
        {"one site", {{1, 1}}},
        {"two sites", {{0.5f, 1}, {3, 1}}},
        {"collinear sites", {{0.5f, 0.5f}, {1.5f, 1.5f}, {2.5f, 2.5f}, {3.5f, 3.5f}}},
        {"sites outside the rectangle", {{-1, 1}, {2, 1}, {5, 5}}},
        {"sites a spiral step apart", {{2, 2}, {2.0005f, 2}, {1, 3}}},
        // Far closer than any integer grid a board could use: each still gets its own half.
        {"sites a millionth apart", {{2, 2}, {2.000001f, 2}, {1, 3}}},
        {"three sites within a float step or two", {{2, 2}, {2.0000002f, 2}, {2, 2.0000005f}, {1, 3}}},
    };
    // A crowd in one corner and a few sites far out: the crowd shares a bucket, and a far cell
    // must be cut by sites several buckets away.
    Case uneven{"a crowd in a corner and scattered sites", {{3.8f, 0.2f}, {0.3f, 3.6f}, {2.5f, 2.5f}}};
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> crowd(0.1f, 0.6f);
    for (int i = 0; i < 150; ++i) uneven.sites.emplace_back(crowd(gen), crowd(gen));
    cases.push_back(uneven);
    const Rect rect(0, 0, 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto regions = BoardVoronoiBuilder::BuildRegions(c.sites, rect);
        // Sites outside the rectangle get a cell too when part of it is nearest to them: (-1, 1)
        // and (2, 1) are divided at x = 0.5, which leaves the first one a strip inside.
        for (const auto& r : regions) EXPECT_GE(r.size(), 3u);
        ExpectPartition(c.sites, regions, rect);
    }
}

TEST(BoardVoronoiBuilderTest, RepeatedAndInvalidPointsGetNoRegionAndKeepPairing)
{
    const float nan = std::nanf("");
    const std::vector<Vector2> sites = {{1, 1}, {1, 1}, {nan, 2}, {3, 3}};
    // The first of two equal sites keeps the cell. The repeat and the NaN site get empty entries
    // instead of being removed, so index 3 still belongs to (3, 3).
    const auto regions = BoardVoronoiBuilder::BuildRegions(sites, Rect(0, 0, 4, 4));
    ASSERT_EQ(regions.size(), 4u);
    EXPECT_TRUE(InsideConvex(regions[0], sites[0], 0.1));
    EXPECT_TRUE(regions[1].empty());
    EXPECT_TRUE(regions[2].empty());
    EXPECT_TRUE(InsideConvex(regions[3], sites[3], 0.1));
    // The two remaining sites share the full 4 by 4 area, so the skipped ones leave no hole.
    EXPECT_NEAR(Area(regions[0]) + Area(regions[3]), 16.0, 1e-3);

    EXPECT_TRUE(BoardVoronoiBuilder::BuildRegions({}, Rect(0, 0, 1, 1)).empty());
    // A rectangle of zero width has no area to divide, but the result still may hold only empty
    // regions.
    for (const auto& r : BoardVoronoiBuilder::BuildRegions({{0, 0}}, Rect(0, 0, 0, 1))) EXPECT_TRUE(r.empty());
}

TEST(BoardVoronoiBuilderTest, MakeUniquePointSpiralsAwayFromUsedKeys)
{
    std::unordered_set<std::string> used;
    // With its key still free the point comes back unchanged, and the call itself adds the key to
    // the set.
    EXPECT_EQ(BoardVoronoiBuilder::MakeUniquePoint(1.5f, -2, used, 0), Vector2(1.5f, -2));
    EXPECT_TRUE(used.count("1.5000,-2.0000"));

    // The second copy moves 0.0005 along index·45°.
    for (int index : {0, 1, 2, 5}) {
        SCOPED_TRACE(index);
        std::unordered_set<std::string> keys = {"1.0000,1.0000"};
        // For index 1 the step is 0.0005 at 45 degrees, about 0.00035 on each axis, which is
        // enough to change the fourth decimal and so the key.
        const Vector2 p = BoardVoronoiBuilder::MakeUniquePoint(1, 1, keys, index);
        const float angle = index * engine::Pi / 4;
        EXPECT_NEAR(p.x, 1 + 0.0005f * std::cos(angle), 1e-6);
        EXPECT_NEAR(p.y, 1 + 0.0005f * std::sin(angle), 1e-6);
        EXPECT_EQ(keys.size(), 2u);
    }

    // Many copies of one point all come out distinct, and survive as distinct sites.
    std::unordered_set<std::string> keys;
    std::vector<Vector2> sites;
    // All eight calls share one key set, so each copy sees the places taken before it; the first
    // stays at (2, 2).
    for (int i = 0; i < 8; ++i) sites.push_back(BoardVoronoiBuilder::MakeUniquePoint(2, 2, keys, i));
    EXPECT_EQ(keys.size(), 8u);
    const auto regions = BoardVoronoiBuilder::BuildRegions(sites, Rect(0, 0, 4, 4));
    for (const auto& r : regions) EXPECT_GE(r.size(), 3u);
}

TEST(BoardVoronoiBuilderTest, MakeUniquePointKeysAreTheFourDecimalText)
{
    // A key already taken in its "%.4f" text form must be recognised, halves and tiny negatives included.
    for (float v : {0.0f, -0.0f, 1.5f, -2.0f, 0.03125f, 0.09375f, -0.00001f, 0.00004f, 123.45678f, -9876.5f, 3000.03125f}) {
        SCOPED_TRACE(v);
        // 0.03125 lies exactly halfway between two four-decimal values, so the rounding of ties
        // matters. -0.00001 prints as -0.0000, whose sign makes it a different key from 0.0000.
        std::unordered_set<std::string> used = {engine::FormatFixed(v, 4) + "," + engine::FormatFixed(v, 4)};
        const Vector2 p = BoardVoronoiBuilder::MakeUniquePoint(v, v, used, 0);
        EXPECT_NE(p, Vector2(v, v));
        EXPECT_EQ(used.size(), 2u);
    }
}

TEST(BoardVoronoiBuilderTest, MakeUniquePointGivesUpAfterThirtyTwoSteps)
{
    // Every candidate key is taken: the 32nd candidate is returned untested.
    std::unordered_set<std::string> used;
    // Entry 0 is the point itself; entry i is step i of the spiral, at radius i * 0.0005 and
    // turned by (i - 1) eighths of a circle. Step 3, for example, lies near (0, 0.0015).
    for (int i = 0; i <= 32; ++i) {
        const float angle = float(i - 1) * 0.7853982f;
        const float x = i == 0 ? 0 : i * 0.0005f * std::cos(angle), y = i == 0 ? 0 : i * 0.0005f * std::sin(angle);
        used.insert(engine::FormatFixed(x, 4) + "," + engine::FormatFixed(y, 4));
    }
    const size_t before = used.size();
    const Vector2 p = BoardVoronoiBuilder::MakeUniquePoint(0, 0, used, 0);
    EXPECT_NEAR(Vector2::Distance(p, {0, 0}), 32 * 0.0005f, 1e-5);
    // The last candidate is returned although its key was taken, so nothing is added and the
    // caller gets a point 0.016 away.
    EXPECT_EQ(used.size(), before);
}

TEST(BoardVoronoiBuilderTest, CleanRegionDropsVerticesCloserThanATenth)
{
    const std::vector<Vector2> region = {{0, 0}, {1, 0}, {1.05f, 0}, {1, 1}, {0, 1}, {0.05f, 0.0f}};
    // (0,0) is within 0.1 of the last vertex, (1.05,0) of (1,0); the last is kept (far from (0,1)).
    const std::vector<Vector2> expected = {{1, 0}, {1, 1}, {0, 1}, {0.05f, 0.0f}};
    // The outline is treated as closed, so the first vertex is measured against the last. The
    // surviving vertices keep their order, and the result now starts at (1, 0).
    EXPECT_EQ(BoardVoronoiBuilder::CleanRegion(region), expected);
    EXPECT_TRUE(BoardVoronoiBuilder::CleanRegion({}).empty());
}

} // namespace
} // namespace spectrel::game
