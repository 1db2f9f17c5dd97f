#include "lib/game/ear_clipping.h"

#include <cmath>

namespace spectrel::game {

namespace {

struct P {
    double x, y;
};

double Cross(P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Inclusive of the edges: a vertex lying on the diagonal blocks the ear.
bool InTriangle(P p, P a, P b, P c, double eps)
{
    return Cross(a, b, p) >= -eps && Cross(b, c, p) >= -eps && Cross(c, a, p) >= -eps;
}

bool Same(P a, P b) { return a.x == b.x && a.y == b.y; }

} // namespace

double EarClipping::SignedArea(const std::vector<engine::Vector2>& path)
{
    double sum = 0;
    const size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = path[i];
        const auto& b = path[(i + 1) % n];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum * 0.5;
}

std::vector<int> EarClipping::Triangulate(const std::vector<engine::Vector2>& path)
{
    std::vector<int> out;
    const int n = int(path.size());
    if (n < 3) return out;
    const double area = SignedArea(path);
    if (!std::isfinite(area) || area == 0) return out;

    std::vector<P> pts(n);
    double extent = 0;
    for (int i = 0; i < n; ++i) {
        pts[i] = {path[i].x, path[i].y};
        extent = std::fmax(extent, std::fmax(std::fabs(pts[i].x), std::fabs(pts[i].y)));
    }
    // Tolerance for "collinear", relative to the size of the coordinates.
    const double eps = 1e-12 * std::fmax(1.0, extent * extent);

    // Work on a counter-clockwise ring of indices.
    std::vector<int> ring(n);
    for (int i = 0; i < n; ++i) ring[i] = area > 0 ? i : n - 1 - i;
    out.reserve(size_t(n - 2) * 3);

    auto isEar = [&](size_t ip, size_t ic, size_t in) {
        P a = pts[ring[ip]], b = pts[ring[ic]], c = pts[ring[in]];
        if (Cross(a, b, c) <= eps) return false;
        for (size_t k = 0; k < ring.size(); ++k) {
            if (k == ip || k == ic || k == in) continue;
            P p = pts[ring[k]];
            if (Same(p, a) || Same(p, b) || Same(p, c)) continue;
            if (InTriangle(p, a, b, c, eps)) return false;
        }
        return true;
    };

    size_t i = 0;
    size_t sinceLastClip = 0;
    while (ring.size() > 3) {
        const size_t m = ring.size();
        const size_t ip = (i + m - 1) % m, in = (i + 1) % m;
        if (isEar(ip, i, in)) {
            out.insert(out.end(), {ring[ip], ring[i], ring[in]});
            ring.erase(ring.begin() + long(i));
            if (i >= ring.size()) i = 0;
            sinceLastClip = 0;
            continue;
        }
        if (++sinceLastClip > m) {
            // No ear left: drop a degenerate vertex (collinear or repeated) if there is one;
            // otherwise the path intersects itself and the best convex corner is clipped so we still finish.
            size_t drop = m, best = m;
            double bestCross = 0;
            for (size_t k = 0; k < m; ++k) {
                double c = Cross(pts[ring[(k + m - 1) % m]], pts[ring[k]], pts[ring[(k + 1) % m]]);
                if (std::fabs(c) <= eps) { drop = k; break; }
                if (c > bestCross) { bestCross = c; best = k; }
            }
            if (drop == m && best != m) {
                out.insert(out.end(), {ring[(best + m - 1) % m], ring[best], ring[(best + 1) % m]});
                drop = best;
            }
            if (drop == m) break; // only reflex corners: nothing sensible is left
            ring.erase(ring.begin() + long(drop));
            i = 0;
            sinceLastClip = 0;
            continue;
        }
        i = (i + 1) % m;
    }
    if (ring.size() == 3 && Cross(pts[ring[0]], pts[ring[1]], pts[ring[2]]) > eps)
        out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

} // namespace spectrel::game
