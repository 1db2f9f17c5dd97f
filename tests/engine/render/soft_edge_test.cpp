// Board tiles with a soft edge, drawn by the headless renderer: their rims take part of the colour
// (no steps), and two tiles sharing an edge let nothing behind them show through it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/mesh_renderer.h"
#include "tests/engine/render/headless_support.h"

using namespace engine;
using engine::testing::Background;

namespace {

class SoftEdgeTest : public engine::testing::HeadlessTest {
protected:
    // A convex outline in order, fanned from its first corner, as a tile's mesh is.
    static MeshRenderer* AddTile(const std::vector<Vector2>& outline, Color c, bool soft = true)
    {
        auto mesh = std::make_shared<Mesh>();
        for (Vector2 p : outline) mesh->vertices.push_back({p.x, p.y, 0});
        for (int k = 1; k + 1 < int(outline.size()); ++k) mesh->triangles.insert(mesh->triangles.end(), {0, k, k + 1});
        mesh->SetAllColors(c);
        auto* r = Node::Create("Tile")->AddComponent<MeshRenderer>();
        r->sharedMesh = mesh;
        r->softEdge = soft;
        return r;
    }
    // Signed distance from p to a convex outline (negative inside), either winding.
    static float Distance(const std::vector<Vector2>& outline, Vector2 p)
    {
        float area2 = 0;
        for (size_t i = 0; i < outline.size(); ++i) {
            const Vector2 a = outline[i], b = outline[(i + 1) % outline.size()];
            area2 += a.x * b.y - b.x * a.y;
        }
        float d = -1e9f;
        for (size_t i = 0; i < outline.size(); ++i) {
            const Vector2 a = outline[i], b = outline[(i + 1) % outline.size()];
            const float len = std::hypot(b.x - a.x, b.y - a.y);
            const float side = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
            d = std::max(d, area2 > 0 ? -side : side);
        }
        return d;
    }
    struct EdgeReport {
        float meanEdgeError = 0;
        int edgePixels = 0, softPixels = 0;
    };
    // White on the background: how far each rim pixel's share of white is from the true share of the
    // outline grown by a quarter pixel (the fade runs from half a pixel inside to a pixel outside, so
    // its middle, where a pixel is half covered, lies a quarter pixel out).
    static EdgeReport Measure(const std::vector<Vector2>& outline)
    {
        constexpr float Grown = 0.25f;
        EdgeReport report;
        const float bg = Background.r;
        for (int py = 0; py < Height; ++py)
            for (int px = 0; px < Width; ++px) {
                const float x0 = float(px) - Width * 0.5f, y0 = float(py) - Height * 0.5f;
                const float centre = Distance(outline, {x0 + 0.5f, y0 + 0.5f});
                if (std::fabs(centre - Grown) > 1.5f) continue;
                int inside = 0;
                for (int sy = 0; sy < 8; ++sy)
                    for (int sx = 0; sx < 8; ++sx)
                        inside += Distance(outline, {x0 + (sx + 0.5f) / 8, y0 + (sy + 0.5f) / 8}) <= Grown;
                const float truth = float(inside) / 64;
                if (truth < 0.2f || truth > 0.8f) continue;
                const float drawn = (Renderer::ReadPixel(px, py).r - bg) / (1 - bg);
                ++report.edgePixels;
                report.meanEdgeError += std::fabs(drawn - truth);
                report.softPixels += drawn > 0.05f && drawn < 0.95f;
            }
        if (report.edgePixels) report.meanEdgeError /= float(report.edgePixels);
        return report;
    }
};

std::vector<Vector2> Regular(int corners, float radius, float turnDegrees)
{
    std::vector<Vector2> out;
    for (int i = 0; i < corners; ++i) {
        const float a = Deg2Rad * (turnDegrees + 360.0f * float(i) / float(corners));
        out.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return out;
}

TEST_F(SoftEdgeTest, RimsTakePartOfTheColourInsteadOfStepping)
{
    struct Case {
        const char* name;
        std::vector<Vector2> outline;
    };
    const Case cases[] = {
        {"square turned 20 degrees", Regular(4, 150, 20)},
        {"hexagon turned 7 degrees", Regular(6, 40.3f, 7)},
        // Clockwise, and a corner of 22 degrees.
        {"thin triangle", {{-100, -20.2f}, {0.3f, 200}, {60, -20.2f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::Reset();
        SetUp();
        AddTile(c.outline, Color::white());
        Renderer::DrawFrame();
        const EdgeReport report = Measure(c.outline);
        ASSERT_GT(report.edgePixels, 20);
        // A hard edge is all or nothing (measured: no rim pixel part-way, mean error 0.46-0.50); the
        // soft one: 65-83 % of them part-way, mean error 0.11-0.25 (the software rasteriser puts a
        // fill's corners on whole pixels).
        EXPECT_GE(report.softPixels * 2, report.edgePixels) << report.softPixels << " of " << report.edgePixels;
        EXPECT_LT(report.meanEdgeError, 0.35f) << report.softPixels << " of " << report.edgePixels << " soft";
        // The inside keeps its colour.
        EXPECT_GT(At(0, 20).r, 0.99f);
    }
}

TEST_F(SoftEdgeTest, NeighboursMeetWithoutASeam)
{
    // A square cut along its diagonal into a red and a green tile, drawn in both orders: along the cut
    // every pixel is red and green alone (the background's blue would show through a gap).
    const std::vector<Vector2> lower = {{-100, -100}, {100, -100}, {100, 100}};
    const std::vector<Vector2> upper = {{-100, -100}, {100, 100}, {-100, 100}};
    for (bool redFirst : {true, false}) {
        SCOPED_TRACE(redFirst);
        SceneManager::Reset();
        SetUp();
        AddTile(redFirst ? lower : upper, redFirst ? Color(1, 0, 0) : Color(0, 1, 0));
        AddTile(redFirst ? upper : lower, redFirst ? Color(0, 1, 0) : Color(1, 0, 0));
        Renderer::DrawFrame();
        for (int x = -95; x <= 95; ++x)
            for (int dy = -2; dy <= 2; ++dy) {
                const Color p = At(float(x), float(x + dy));
                EXPECT_LT(p.b, 0.01f) << x << ", " << x + dy;
                EXPECT_NEAR(p.r + p.g, 1.0f, 0.02f) << x << ", " << x + dy;
            }
        // Away from the cut each keeps its own colour.
        EXPECT_GT(At(60, -60).r, 0.99f);
        EXPECT_GT(At(-60, 60).g, 0.99f);
    }
}

} // namespace
