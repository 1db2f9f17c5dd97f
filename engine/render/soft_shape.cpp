#include "engine/render/soft_shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/render_batch.h"

namespace engine {

namespace {
// How far a chord may stray from its arc: well under what a pixel's coverage shows.
constexpr float MaxChordError = 0.2f;

// The arcs' directions for `segments` a quarter, a quarter circle per corner counter-clockwise from
// the bottom right; worked out once per count, as every frame draws the same few shapes.
const std::vector<Vector2>& CornerDirections(int segments)
{
    static std::vector<std::vector<Vector2>> tables;
    if (tables.size() <= size_t(segments)) tables.resize(size_t(segments) + 1);
    std::vector<Vector2>& table = tables[size_t(segments)];
    if (table.empty())
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i <= segments; ++i) {
                const float a = -Pi / 2 + float(k) * Pi / 2 + (Pi / 2) * float(i) / float(segments);
                table.push_back({std::cos(a), std::sin(a)});
            }
    return table;
}

// Target pixels per local unit of `m` (the square root of its area scale).
float PixelScale(const Matrix4x4& m)
{
    const Vector3 ax = m.MultiplyVector({1, 0, 0}), ay = m.MultiplyVector({0, 1, 0});
    return std::sqrt(std::fabs(ax.x * ay.y - ax.y * ay.x));
}

void Emit(RenderBatch& batch, const Matrix4x4& m, Vector2 p, const uint8_t* rgba)
{
    const Vector3 w = m.MultiplyPoint3x4({p.x, p.y, 0});
    batch.AddVertex(w.x + batch.softShapeBias, float(batch.targetHeight) - w.y + batch.softShapeBias, rgba);
}
} // namespace

int SoftShapeQuarterSegments(float radiusPixels)
{
    if (radiusPixels <= MaxChordError) return 1;
    // A chord over angle t strays r (1 - cos(t / 2)) from its arc.
    const float step = 2 * std::acos(1 - MaxChordError / radiusPixels);
    return std::clamp(int(std::ceil((Pi / 2) / step)), 1, 256);
}

float SoftShapeChordError(float radiusPixels, int segments)
{
    return radiusPixels * (1 - std::cos((Pi / 4) / float(std::max(1, segments))));
}

void SubmitSoftRoundedRect(RenderBatch& batch, const Matrix4x4& m, Rect r, float radius, float outline, Color c)
{
    if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
    const float scale = PixelScale(m);
    if (scale <= 1e-6f) return;
    const float half = 0.5f / scale; // half a target pixel, in local units
    const float shortest = std::min(r.width, r.height) / 2;
    // Even a square corner gets half a pixel of round, so the soft edge runs all the way round.
    const float corner = std::clamp(radius, std::min(half, shortest), shortest);
    const int segments = SoftShapeQuarterSegments((corner + half) * scale);
    const std::vector<Vector2>& directions = CornerDirections(segments);
    const int n = int(directions.size());

    const uint8_t solid[4] = {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)};
    const uint8_t clear[4] = {solid[0], solid[1], solid[2], 0};
    batch.Begin(nullptr);
    // The outline moved out by `d` (in when negative): the rect grown by d, its corners' round by d too,
    // down to square corners inside.
    auto ring = [&](float d, const uint8_t* rgba) {
        const int first = int(batch.vertices.size());
        const float round = std::max(0.0f, corner + d);
        const float inset = round - d; // from the rect's edge to the corners' centres
        const float left = r.xMin() + inset, right = std::max(left, r.xMax() - inset);
        const float bottom = r.yMin() + inset, top = std::max(bottom, r.yMax() - inset);
        const Vector2 centres[4] = {{right, bottom}, {right, top}, {left, top}, {left, bottom}};
        for (int i = 0; i < n; ++i) {
            Emit(batch, m, centres[i / (segments + 1)] + directions[size_t(i)] * round, rgba);
        }
        return first;
    };
    auto strip = [&](int a, int b) {
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            batch.AddTriangle(a + i, b + i, b + j);
            batch.AddTriangle(a + i, b + j, a + j);
        }
    };
    const int edge = ring(half, clear);
    const int inside = ring(-half, solid);
    strip(edge, inside);
    if (outline <= 0 || outline + half >= shortest) {
        // The inside as up to three rectangles (a renderer fills those fastest) and a fan in each corner.
        const float left = r.xMin() + corner, right = r.xMax() - corner;
        const float bottom = r.yMin() + corner, top = r.yMax() - corner;
        auto box = [&](float x0, float y0, float x1, float y1) {
            if (x1 - x0 <= 0 || y1 - y0 <= 0) return;
            const int at = int(batch.vertices.size());
            Emit(batch, m, {x0, y0}, solid);
            Emit(batch, m, {x0, y1}, solid);
            Emit(batch, m, {x1, y1}, solid);
            Emit(batch, m, {x1, y0}, solid);
            batch.AddTriangle(at, at + 1, at + 2);
            batch.AddTriangle(at, at + 2, at + 3);
        };
        box(left, r.yMin() + half, right, r.yMax() - half);
        box(r.xMin() + half, bottom, left, top);
        box(right, bottom, r.xMax() - half, top);
        const Vector2 centres[4] = {{right, bottom}, {right, top}, {left, top}, {left, bottom}};
        for (int k = 0; k < 4; ++k) {
            const int centre = int(batch.vertices.size());
            Emit(batch, m, centres[k], solid);
            const int first = inside + k * (segments + 1);
            for (int i = 0; i < segments; ++i) batch.AddTriangle(centre, first + i, first + i + 1);
        }
        return;
    }
    // A band: solid to half a pixel short of its width, then soft into the hole.
    const int band = ring(-std::max(outline - half, half), solid);
    const int hole = ring(-(outline + half), clear);
    strip(inside, band);
    strip(band, hole);
}

void SubmitSoftPie(RenderBatch& batch, const Matrix4x4& m, Vector2 centre, float radius, float start, float sweep, Color c)
{
    if (c.a <= 0 || radius <= 0 || sweep == 0) return;
    const float scale = PixelScale(m);
    if (scale <= 1e-6f) return;
    const float half = 0.5f / scale;
    const float turn = std::min(std::fabs(sweep), 2 * Pi);
    const int steps = std::max(2, int(std::ceil(turn / (Pi / 2) * float(SoftShapeQuarterSegments((radius + half) * scale)))));
    const uint8_t solid[4] = {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)};
    const uint8_t clear[4] = {solid[0], solid[1], solid[2], 0};
    batch.Begin(nullptr);
    auto emit = [&](Vector2 p, const uint8_t* rgba) { Emit(batch, m, p, rgba); };
    const int first = int(batch.vertices.size());
    emit(centre, solid);
    for (int i = 0; i <= steps; ++i) {
        const float a = start + (sweep < 0 ? -turn : turn) * float(i) / float(steps);
        const Vector2 d{std::cos(a), std::sin(a)};
        emit(centre + d * std::max(0.0f, radius - half), solid);
        emit(centre + d * (radius + half), clear);
    }
    for (int i = 0; i < steps; ++i) {
        const int in = first + 1 + 2 * i, out = in + 1, nextIn = in + 2, nextOut = in + 3;
        batch.AddTriangle(first, in, nextIn);
        batch.AddTriangle(in, out, nextOut);
        batch.AddTriangle(in, nextOut, nextIn);
    }
}

} // namespace engine
