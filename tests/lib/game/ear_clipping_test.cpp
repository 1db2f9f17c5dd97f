/*
 * Checks polygon triangulation by geometry rather than by expected index lists, because one
 * polygon can have many valid triangulations. Triangulate returns indices into the given path,
 * three per triangle. The main test runs the paths from Shapes in both windings and measures the
 * triangles with TriArea and InsidePolygon, which do not depend on the clipper. The other tests
 * cover the triangle count and paths that have no proper triangulation.
 */
#include "lib/game/ear_clipping.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace spectrel::game {
namespace {

using engine::Vector2;

// Half the cross product of two edges, positive for counter-clockwise corners: (0,0), (2,0), (0,3)
// gives 3. Widening before the subtraction keeps precision for coordinates in the thousands.
double TriArea(Vector2 a, Vector2 b, Vector2 c)
{
    return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
}

// Even-odd test: each edge crossed by a ray from p towards positive x flips the answer. The strict
// comparison on both ends counts a shared vertex once and skips horizontal edges, so the division
// never meets a zero height.
bool InsidePolygon(const std::vector<Vector2>& poly, Vector2 p)
{
    bool in = false;
    // j trails i and starts at the last vertex, which brings in the closing edge. For an empty
    // path its start value wraps, but the loop body does not run.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

// Reversing also renumbers the vertices, so resulting indices must be looked up in the reversed
// path.
std::vector<Vector2> Reversed(std::vector<Vector2> v) { return {v.rbegin(), v.rend()}; }

struct Case {
    std::string name;
    std::vector<Vector2> path;
};

std::vector<Case> Shapes()
{
    std::vector<Vector2> hexagon;
    for (int i = 0; i < 6; ++i)
        hexagon.emplace_back(std::cos(i * engine::Pi / 3), std::sin(i * engine::Pi / 3));
    std::vector<Vector2> star;
    for (int i = 0; i < 10; ++i) {
        // The short radius makes every second vertex reflex, so those corners cannot be clipped as
        // ears at the start.
        float r = i % 2 ? 0.4f : 1.0f;
        star.emplace_back(r * std::cos(i * engine::Pi / 5), r * std::sin(i * engine::Pi / 5));
    }
    // List new shapes counter-clockwise, since the trace text assumes it. Collinear and repeated
    // points form corners without area, which must not appear as triangles in the result.
    return {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"triangle", {{0, 0}, {2, 0}, {0, 3}}},
        {"hexagon", hexagon},
        {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
        {"star", star},
        {"comb", {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"collinear points on edges", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
        {"repeated vertex", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"far from origin", {{1000.5f, 2000}, {1001.5f, 2000}, {1001.5f, 2001}, {1000.5f, 2001}}},
    };
}

// Triangles that all lie inside the polygon and whose areas add up to the polygon's area
// cover it exactly, without gaps or overlaps.
TEST(EarClippingTest, CoversSimplePolygonsExactlyInBothWindings)
{
    for (const Case& c : Shapes()) {
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(c.name + (reverse ? " (clockwise)" : " (counter-clockwise)"));
            const std::vector<Vector2> path = reverse ? Reversed(c.path) : c.path;
            const std::vector<int> tris = EarClipping::Triangulate(path);
            // These are assertions because the loop reads three indices at a time and then uses
            // them to index the path.
            ASSERT_EQ(tris.size() % 3, 0u);
            ASSERT_FALSE(tris.empty());
            double sum = 0;
            for (size_t t = 0; t < tris.size(); t += 3) {
                for (int k = 0; k < 3; ++k) {
                    ASSERT_GE(tris[t + k], 0);
                    ASSERT_LT(tris[t + k], int(path.size()));
                }
                const Vector2 a = path[tris[t]], b = path[tris[t + 1]], d = path[tris[t + 2]];
                const double area = TriArea(a, b, d);
                // Output triangles must be counter-clockwise even when the input path is
                // clockwise.
                EXPECT_GT(area, 0) << "triangle " << t / 3 << " is not counter-clockwise";
                sum += area;
                // The centroid lies strictly inside its triangle, so for a correct triangle it
                // keeps off the polygon's edges, where the even-odd test depends on rounding.
                EXPECT_TRUE(InsidePolygon(path, (a + b + d) / 3.0f)) << "triangle " << t / 3 << " outside";
            }
            // SignedArea is negative for the clockwise run while the triangle areas are positive,
            // hence the absolute value.
            EXPECT_NEAR(sum, std::fabs(EarClipping::SignedArea(path)), 1e-4);
        }
    }
}

TEST(EarClippingTest, ConvexPolygonGivesNMinusTwoTriangles)
{
    std::vector<Vector2> octagon;
    for (int i = 0; i < 8; ++i) octagon.emplace_back(std::cos(i * engine::Pi / 4), std::sin(i * engine::Pi / 4));
    // The size counts indices, so six triangles make 18.
    EXPECT_EQ(EarClipping::Triangulate(octagon).size(), 6u * 3u);
}

TEST(EarClippingTest, DegeneratePathsGiveNoTriangles)
{
    EXPECT_TRUE(EarClipping::Triangulate({}).empty());
    EXPECT_TRUE(EarClipping::Triangulate({{0, 0}, {1, 1}}).empty());
    EXPECT_TRUE(EarClipping::Triangulate({{0, 0}, {1, 1}, {2, 2}, {3, 3}}).empty());
    EXPECT_TRUE(EarClipping::Triangulate({{0, 0}, {0, 0}, {0, 0}}).empty());
    const float nan = std::nanf("");
    // Comparisons with NaN are false, so a check such as area <= 0 would not reject this path.
    EXPECT_TRUE(EarClipping::Triangulate({{0, 0}, {nan, 0}, {1, 1}}).empty());
}

TEST(EarClippingTest, SelfIntersectingPathStillTerminates)
{
    // A bow tie has no proper triangulation; the clipper must still finish with valid indices.
    const std::vector<Vector2> bowTie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    const std::vector<int> tris = EarClipping::Triangulate(bowTie);
    // The two lobes have opposite winding and their signed areas cancel to 0, so no particular
    // count is expected and an empty list passes too.
    EXPECT_EQ(tris.size() % 3, 0u);
    for (int i : tris) EXPECT_TRUE(i >= 0 && i < 4);
}

} // namespace
} // namespace spectrel::game
