/*
 * Checks generated boards from several sides: coverage of the rectangle, tile counts, shape
 * symmetry and sharing, repeatability, locking, clipping and the handling of slivers. MakeTiling
 * turns a family, a target count, an aspect and a seeded generator into a Tiling, whose tiles
 * refer by index to shared shapes; Outline places a tile's shape on the board. ApplyLocks runs
 * afterwards on the finished board and decides which tiles may move. The checks on movable tiles
 * are therefore meaningful only after it has run.
 */
#include "tools/content/tiling.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tools/content/board_checks.h"

namespace vantor::content {
namespace {

// One board to generate. Count is a target and not a promise, since a family has to fit whole rows
// and cut tiles into the rectangle.
struct Case {
    Family Kind;
    int Count;
    double Aspect;
};

// Gives six boards per family: three target counts, each with two aspects.
std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (Family f : AllFamilies())
        for (int n : {12, 80, 300})
            for (double aspect : {1.0, 1.45}) cases.push_back({f, n, aspect});
    return cases;
}

std::string CaseName(const Case& c) {
    return std::string(FamilyName(c.Kind)) + " n=" + std::to_string(c.Count) + " aspect=" + std::to_string(c.Aspect);
}

TEST(TilingTest, EveryFamilyCoversItsRectangleWithoutOverlaps) {
    for (const Case& c : AllCases()) {
        SCOPED_TRACE(CaseName(c));
        Rng rng(99);
        const Tiling tiling = MakeTiling(c.Kind, c.Count, c.Aspect, rng);
        ASSERT_GT(tiling.Tiles.size(), 3u);
        std::vector<Poly> outlines;
        double area = 0;
        for (const PlacedTile& tile : tiling.Tiles) {
            outlines.push_back(tiling.Outline(tile));
            // The sign of the area depends on the direction in which an outline runs, so it is
            // dropped before summing.
            area += std::fabs(SignedArea(outlines.back()));
        }
        const double rect = tiling.Width * tiling.Height;
        // Equal areas alone prove little, as a gap could cancel an overlap of the same size; the
        // sample points below tell the two apart. The tolerance grows with the board.
        EXPECT_NEAR(area, rect, 1e-6 * rect);
        // Points off any grid the tilings use: each lies in exactly one tile.
        int bad = 0;
        for (int sy = 0; sy < 37; ++sy)
            for (int sx = 0; sx < 31; ++sx) {
                // Spreads 31 by 37 points, 1147 in all, over the board. The odd fractions keep
                // them away from tile edges, where the inside test could go either way.
                const P2 p{(sx + 0.4142) / 31 * tiling.Width, (sy + 0.3183) / 37 * tiling.Height};
                int inside = 0;
                for (const Poly& outline : outlines) inside += PointInPolygon(outline, p) ? 1 : 0;
                // Counts gaps, where no tile holds the point, as well as overlaps, where two or
                // more do.
                bad += inside != 1;
            }
        EXPECT_EQ(bad, 0);
        for (const Poly& outline : outlines)
            for (P2 v : outline) {
                EXPECT_GE(v.x, -1e-6);
                EXPECT_LE(v.x, tiling.Width + 1e-6);
                EXPECT_GE(v.y, -1e-6);
                EXPECT_LE(v.y, tiling.Height + 1e-6);
            }
    }
}

TEST(TilingTest, TileCountFollowsTheTarget) {
    for (Family f : AllFamilies()) {
        SCOPED_TRACE(FamilyName(f));
        size_t previous = 0;
        for (int n : {12, 60, 150, 300}) {
            // A fresh generator with the same seed for each target, so the counts differ because
            // of n and not because of earlier draws.
            Rng rng(5);
            const size_t count = MakeTiling(f, n, 1.3, rng).Tiles.size();
            EXPECT_GT(count, previous);
            // The bounds are cut to whole numbers: a target of 12 accepts 6 to 20 tiles.
            EXPECT_GE(count, static_cast<size_t>(n * 0.55));
            EXPECT_LE(count, static_cast<size_t>(n * 1.7));
            previous = count;
        }
    }
}

TEST(TilingTest, ShapesCarryTheirRotationalSymmetry) {
    // The largest symmetry among a family's shapes, and a shape of that family with exactly
    // the symmetry of its whole tile.
    const struct {
        Family Kind;
        int Whole;
    } table[] = {{Family::Square, 4},   {Family::Brick, 2},         {Family::Hexagonal, 6}, {Family::Triangular, 3},
                 {Family::Rhombille, 2}, {Family::OctagonSquare, 8}, {Family::Cairo, 1},     {Family::Diamonds, 2}};
    for (const auto& row : table) {
        SCOPED_TRACE(FamilyName(row.Kind));
        Rng rng(3);
        const Tiling tiling = MakeTiling(row.Kind, 80, 1.2, rng);
        // The most used shape is the uncut tile.
        std::map<int, int> uses;
        for (const PlacedTile& t : tiling.Tiles) ++uses[t.ShapeIndex];
        int main = 0;
        for (const auto& [shape, count] : uses)
            if (count > uses[main]) main = shape;
        // The value is the number of turns within a full circle that map the shape onto itself, so
        // 6 means every 60 degrees.
        EXPECT_EQ(tiling.Shapes[static_cast<size_t>(main)].RotationaSymmetry, row.Whole);
    }
}

TEST(TilingTest, CongruentTilesShareOneShape) {
    // Triangles pointing up and down are one shape turned by 180 degrees.
    Rng rng(1);
    const Tiling tiling = MakeTiling(Family::Triangular, 60, 1.0, rng);
    std::set<long> rotations;
    std::map<int, int> uses;
    for (const PlacedTile& t : tiling.Tiles) {
        ++uses[t.ShapeIndex];
        // A whole triangle looks the same every 120 degrees, so turns are reduced by that: 180
        // becomes 60 and 240 becomes 0. A negative turn such as -60 would keep its sign and fail
        // the comparison below.
        if (tiling.Shapes[static_cast<size_t>(t.ShapeIndex)].RotationaSymmetry == 3) rotations.insert(std::lround(t.Rot) % 120);
    }
    EXPECT_EQ(rotations, (std::set<long>{0, 60}));
    // Whole triangles, and the two mirror-image halves cut at the sides (the right side's halves are
    // the left side's turned by 180 degrees, so they add no shape).
    EXPECT_EQ(tiling.Shapes.size(), 3u);
}

TEST(TilingTest, GenerationIsDeterministicForASeed) {
    for (Family f : {Family::MixedRectangles, Family::Mosaic, Family::Strips}) {
        Rng a(42), b(42);
        const Tiling x = MakeTiling(f, 100, 1.3, a), y = MakeTiling(f, 100, 1.3, b);
        ASSERT_EQ(x.Tiles.size(), y.Tiles.size());
        for (size_t i = 0; i < x.Tiles.size(); ++i) {
            // Compared exactly, since the same seed must repeat the same arithmetic and not just
            // land close.
            EXPECT_EQ(x.Tiles[i].Pos.x, y.Tiles[i].Pos.x);
            EXPECT_EQ(x.Tiles[i].ShapeIndex, y.Tiles[i].ShapeIndex);
        }
    }
}

TEST(TilingTest, LocksLeaveSwappableTypesOnly) {
    for (LockPattern pattern : {LockPattern::None, LockPattern::Corners, LockPattern::Border, LockPattern::Stripes,
                                LockPattern::Sparse}) {
        for (Family f : AllFamilies()) {
            SCOPED_TRACE(std::string(LockPatternName(pattern)) + " " + FamilyName(f));
            Rng rng(11);
            Tiling tiling = MakeTiling(f, 40, 1.3, rng);
            ApplyLocks(tiling, pattern, rng);
            std::map<int, int> movable;
            for (const PlacedTile& t : tiling.Tiles)
                if (!t.Locked) ++movable[t.ShapeIndex];
            // Without this, a pattern that locked the whole board would pass, because the loop
            // below would have nothing to check.
            ASSERT_FALSE(movable.empty());
            // A single movable tile of a shape would have no partner to swap with, so a shape has
            // either no movable tiles or at least two.
            for (const auto& [shape, count] : movable) EXPECT_GE(count, 2) << tiling.Shapes[static_cast<size_t>(shape)].Type;
        }
    }
}

TEST(TilingTest, CornerAndBorderPatternsLockTheEdges) {
    Rng rng(2);
    Tiling tiling = MakeTiling(Family::Square, 70, 1.3, rng);
    ApplyLocks(tiling, LockPattern::Corners, rng);
    int locked = 0;
    for (const PlacedTile& t : tiling.Tiles) {
        // Relies on squares with sides of about 1: an outer tile's pivot lies about 0.5 from the
        // border, the next one's about 1.5. A corner is near a border on both axes.
        const bool corner = (t.Pos.x < 1 || t.Pos.x > tiling.Width - 1) && (t.Pos.y < 1 || t.Pos.y > tiling.Height - 1);
        EXPECT_EQ(t.Locked, corner) << t.Pos.x << "," << t.Pos.y;
        locked += t.Locked;
    }
    EXPECT_EQ(locked, 4);
    // Runs on the board whose corners are already locked. Corners belong to the border, so the
    // expected set is the same whether earlier locks are kept or cleared.
    ApplyLocks(tiling, LockPattern::Border, rng);
    for (const PlacedTile& t : tiling.Tiles) {
        const bool edge = t.Pos.x < 1 || t.Pos.x > tiling.Width - 1 || t.Pos.y < 1 || t.Pos.y > tiling.Height - 1;
        EXPECT_EQ(t.Locked, edge);
    }
}

TEST(TilingTest, ClipKeepsTheInsideOfARectangle) {
    // A diamond over the corner of the unit square keeps a right triangle.
    const Poly diamond = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // Only the quarter with x and y above 0 remains, the triangle (0, 0), (1, 0), (0, 1) with area
    // 0.5. Exactly three points are expected, so the clip may not leave doubled corners behind.
    const Poly clipped = ClipToRect(diamond, 0, 0, 2, 2);
    EXPECT_EQ(clipped.size(), 3u);
    EXPECT_NEAR(std::fabs(SignedArea(clipped)), 0.5, 1e-12);
    // A rectangle that the polygon does not reach gives an empty result, not a degenerate outline.
    EXPECT_TRUE(ClipToRect(diamond, 3, 3, 4, 4).empty());
}

} // namespace
} // namespace vantor::content

namespace vantor::content {
namespace {

TEST(TilingTest, SliversAreMergedIntoANeighbourOrKeptLocked) {
    // Four unit squares and a thin strip along the right edge: the strip joins its neighbour.
    std::vector<Poly> raw;
    for (int i = 0; i < 4; ++i) raw.push_back({{double(i), 0}, {i + 1.0, 0}, {i + 1.0, 1}, {double(i), 1}});
    raw.push_back({{4, 0}, {4.05, 0}, {4.05, 1}, {4, 1}});
    const Tiling merged = FinishTiling(Family::Square, 4.05, 1, raw, "t");
    ASSERT_EQ(merged.Tiles.size(), 4u);
    double widest = 0;
    for (const PlacedTile& tile : merged.Tiles) {
        EXPECT_FALSE(tile.Decoration);
        widest = std::max(widest, std::fabs(SignedArea(merged.Outline(tile))));
    }
    // The strip of 0.05 by 1 has gone into one unit square, 1 + 0.05, instead of being dropped or
    // shared out.
    EXPECT_NEAR(widest, 1.05, 1e-9);
    // A sliver that shares no whole edge with anything stays, locked for good.
    std::vector<Poly> apart = raw;
    // The strip's left side now covers only 0.2 to 0.8 of the square's edge, so the two have no
    // edge with the same end points.
    apart.back() = {{4, 0.2}, {4.05, 0.2}, {4.05, 0.8}, {4, 0.8}};
    Tiling kept = FinishTiling(Family::Square, 4.05, 1, apart, "t");
    ASSERT_EQ(kept.Tiles.size(), 5u);
    // The sliver was last in the input and is expected to stay last among the tiles.
    EXPECT_TRUE(kept.Tiles.back().Decoration);
    Rng rng(3);
    // Even the pattern None must leave the sliver locked, and the size check that follows relies
    // on these locks.
    ApplyLocks(kept, LockPattern::None, rng);
    EXPECT_TRUE(kept.Tiles.back().Locked);
    EXPECT_TRUE(CheckTileSizes(kept).empty());
}

TEST(TilingTest, EveryFamilyLeavesOnlyPickableTilesMovable) {
    for (Family family : AllFamilies())
        for (int count : {14, 80, 300}) {
            SCOPED_TRACE(std::string(FamilyName(family)) + " " + std::to_string(count));
            Rng rng(41);
            Tiling tiling = MakeTiling(family, count, 1.3, rng);
            ApplyLocks(tiling, LockPattern::None, rng);
            const auto problems = CheckTileSizes(tiling);
            // The message is built only when the expectation fails, and then the list has a first
            // entry, so front() is never called on an empty list.
            EXPECT_TRUE(problems.empty()) << problems.front();
        }
}

} // namespace
} // namespace vantor::content
