/*
 * Turns a polyline into a ribbon of triangles. Submit brings the points to world space,
 * BuildLineStrip moves each one to both sides along its join's mitre, and the resulting pairs are
 * projected to pixels and joined by two triangles per segment. Width is applied before projection,
 * so it follows the camera's zoom and perspective.
 */
#include "engine/render/line_renderer.h"

#include <cmath>

#include "engine/render/draw_math.h"
#include "engine/render/render_batch.h"
#include "engine/scene/node.h"

namespace engine {

namespace {
// A mitre is at most this many half-widths long, so a needle-sharp corner does not spike.
constexpr float MaxMitre = 4.0f;

// Works in x-y only; a zero vector marks a segment too short to have a direction, which
// BuildLineStrip then replaces.
Vector2 Dir(Vector3 a, Vector3 b)
{
    Vector2 d{b.x - a.x, b.y - a.y};
    float len = d.Magnitude();
    return len > 1e-9f ? d / len : Vector2{0, 0};
}
} // namespace

// Fewer than two points leave both outputs empty. `points` must not be the same vector as
// outVertices, which is cleared before it is read.
void BuildLineStrip(const std::vector<Vector3>& points, bool loop, float startWidth, float endWidth,
                    std::vector<Vector3>& outVertices, std::vector<float>& outAlong)
{
    outVertices.clear();
    outAlong.clear();
    int n = int(points.size());
    if (n < 2) return;
    // Fraction of the length at every point, for widths and colours.
    float total = 0;
    // Points at x 0, 3 and 4 get 0, 0.75 and 1. A loop's closing segment is not counted, so along
    // it width and colour run from the end values back to the start ones.
    outAlong.resize(n);
    for (int i = 0; i < n; ++i) {
        if (i > 0) total += Vector2::Distance(points[i - 1].xy(), points[i].xy());
        outAlong[i] = total;
    }
    for (int i = 0; i < n; ++i) outAlong[i] = total > 0 ? outAlong[i] / total : 0;

    // Segment directions once; a zero-length segment borrows its neighbour's direction.
    static thread_local std::vector<Vector2> dirs;
    int segments = loop ? n : n - 1;
    dirs.resize(segments);
    int firstValid = -1;
    for (int k = 0; k < segments; ++k) {
        dirs[k] = Dir(points[k], points[(k + 1) % n]);
        if (firstValid < 0 && !(dirs[k] == Vector2{0, 0})) firstValid = k;
    }
    if (firstValid < 0) {
        // All points coincide, so any unit direction serves to keep the normals finite.
        for (auto& d : dirs) d = {1, 0};
    } else {
        for (int k = 0; k < firstValid; ++k) dirs[k] = dirs[firstValid];
        // Ascending order matters: in a row of zero-length segments each copies the one just
        // filled in.
        for (int k = firstValid + 1; k < segments; ++k)
            if (dirs[k] == Vector2{0, 0}) dirs[k] = dirs[k - 1];
    }

    outVertices.resize(size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        // The ends of an open line use their single segment for both directions, which cuts them
        // square.
        Vector2 dIn = i > 0 ? dirs[i - 1] : (loop ? dirs[segments - 1] : dirs[0]);
        Vector2 dOut = i < segments ? dirs[i] : dirs[segments - 1];
        Vector2 nIn{-dIn.y, dIn.x}, nOut{-dOut.y, dOut.x};
        Vector2 m = nIn + nOut;
        float mLen = m.Magnitude();
        // Where the line doubles straight back the normals cancel, and the outgoing one is used
        // instead.
        m = mLen > 1e-6f ? m / mLen : nOut;
        float half = 0.5f * Mathf::LerpUnclamped(startWidth, endWidth, outAlong[i]);
        float cosHalf = Vector2::Dot(m, nOut);
        // Dividing by the cosine keeps the edges parallel to their segments: a right-angle turn
        // with half width 1 reaches 1.41. From a turn of about 151 degrees the cap of 4
        // half-widths applies.
        float scale = cosHalf > 1.0f / MaxMitre ? half / cosHalf : half * MaxMitre;
        Vector3 p = points[i];
        outVertices[size_t(i) * 2] = {p.x + m.x * scale, p.y + m.y * scale, p.z};
        outVertices[size_t(i) * 2 + 1] = {p.x - m.x * scale, p.y - m.y * scale, p.z};
    }
}

void LineRenderer::Submit(RenderBatch& batch, const TargetTransform& view)
{
    int n = positionCount();
    if (n < 2) return;
    worldPoints.resize(n);
    if (useWorldSpace) {
        for (int i = 0; i < n; ++i) worldPoints[i] = positions[i];
    } else {
        Matrix4x4 m = node()->localToWorldMatrix();
        for (int i = 0; i < n; ++i) worldPoints[i] = m.MultiplyPoint3x4(positions[i]);
    }
    // Widths are world units; a scaled node scales its points but not its width.
    BuildLineStrip(worldPoints, loop, startWidth, endWidth, stripVertices, stripAlong);
    int base = batch.Begin(nullptr);
    bool oneColor = startColor == endColor;
    uint8_t rgba[4] = {ColorByte(startColor.r), ColorByte(startColor.g), ColorByte(startColor.b), ColorByte(startColor.a)};
    for (int i = 0; i < n; ++i) {
        if (!oneColor) {
            Color c = Color::LerpUnclamped(startColor, endColor, stripAlong[i]);
            rgba[0] = ColorByte(c.r);
            rgba[1] = ColorByte(c.g);
            rgba[2] = ColorByte(c.b);
            rgba[3] = ColorByte(c.a);
        }
        for (int side = 0; side < 2; ++side) {
            float x, y;
            if (!view.Apply(stripVertices[size_t(i) * 2 + side], x, y)) {
                // One point that cannot be projected drops the whole line. No triangles have been
                // added yet, so trimming the vertices leaves no index pointing past the end.
                batch.vertices.resize(base);
                return;
            }
            batch.AddVertex(x, y, rgba);
        }
    }
    int segments = loop ? n : n - 1;
    for (int s = 0; s < segments; ++s) {
        int a = s, b = (s + 1) % n;
        int a0 = base + a * 2, a1 = a0 + 1, b0 = base + b * 2, b1 = b0 + 1;
        // With base 10 the first segment gives 10, 12, 11 and 11, 12, 13. A loop's last segment
        // wraps round to the first pair.
        batch.AddTriangle(a0, b0, a1);
        batch.AddTriangle(a1, b0, b1);
    }
}

// A world-space line sorts by its first point alone; otherwise the node's z counts and the points'
// own z does not.
float LineRenderer::SortDepth() const
{
    if (useWorldSpace) return positions.empty() ? 0.0f : positions[0].z;
    return node() ? node()->position().z : 0.0f;
}

std::unique_ptr<Component> LineRenderer::Clone() const { return std::make_unique<LineRenderer>(*this); }

} // namespace engine
