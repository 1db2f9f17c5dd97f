/*
 * Turns a family's raw outlines into a finished board and then decides which of its tiles stay
 * put. FinishTiling clips each outline to the board, winds it anticlockwise, merges pieces too
 * small to pick into neighbours, and replaces congruent outlines by one shape plus a position and
 * rotation per tile; Tiling::Outline reverses that last step. ApplyLocks comes afterwards, because
 * it reads the finished tiles' positions, shape indices and Decoration flags. The only lasting
 * state is the counter in Rng, which advances with each draw.
 */
#include "tools/content/tiling.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vantor::content {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMatchTolerance = 1e-5;

P2 Rotate(P2 p, double degrees) {
    const double r = degrees * kPi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

double Cross(P2 a, P2 b, P2 c) { return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x); }

double Dist(P2 a, P2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Rotation (degrees) that maps `shape` onto `outline` (both around their centroids, same winding), or NaN.
double FindRotation(const Poly& shape, const Poly& outline) {
    const size_t n = shape.size();
    if (n != outline.size() || n == 0) return std::nan("");
    const double shapeAngle = std::atan2(shape[0].y, shape[0].x);
    const double radius = std::hypot(shape[0].x, shape[0].y);
    // Vertex 0 of the shape is tried on each outline vertex at the same distance from the centre.
    // That pair fixes the angle, and the other vertices must follow in the same cyclic order. A 2
    // x 1 rectangle starting at (-1, -0.5) fails on vertex 0 of a 1 x 2 one and fits on vertex 1,
    // giving 90 degrees.
    for (size_t j = 0; j < n; ++j) {
        if (std::fabs(std::hypot(outline[j].x, outline[j].y) - radius) > kMatchTolerance) continue;
        const double deg = (std::atan2(outline[j].y, outline[j].x) - shapeAngle) * 180.0 / kPi;
        bool all = true;
        for (size_t i = 0; i < n && all; ++i)
            all = Dist(Rotate(shape[i], deg), outline[(i + j) % n]) < kMatchTolerance;
        if (all) {
            double normalised = std::fmod(deg, 360.0);
            if (normalised < 0) normalised += 360.0;
            if (normalised > 360.0 - 1e-7) normalised = 0;
            return normalised;
        }
    }
    return std::nan("");
}

// Counts the rotations that map a centred shape onto itself, matching vertices as FindRotation
// does. No rotation (j = 0) counts too, so a square gives 4, a 2 x 1 rectangle 2 and an irregular
// piece 1.
int CountSymmetry(const Poly& shape) {
    const size_t n = shape.size();
    const double angle0 = std::atan2(shape[0].y, shape[0].x);
    const double radius = std::hypot(shape[0].x, shape[0].y);
    int count = 0;
    for (size_t j = 0; j < n; ++j) {
        if (std::fabs(std::hypot(shape[j].x, shape[j].y) - radius) > kMatchTolerance) continue;
        const double deg = (std::atan2(shape[j].y, shape[j].x) - angle0) * 180.0 / kPi;
        bool all = true;
        for (size_t i = 0; i < n && all; ++i) all = Dist(Rotate(shape[i], deg), shape[(i + j) % n]) < kMatchTolerance;
        if (all) ++count;
    }
    return std::max(count, 1);
}

Poly Translate(const Poly& poly, double dx, double dy) {
    Poly out;
    out.reserve(poly.size());
    for (P2 p : poly) out.push_back({p.x + dx, p.y + dy});
    return out;
}

bool Near(P2 a, P2 b) { return Dist(a, b) < 1e-7; }

// The union of two anticlockwise polygons that share whole edges: the edges they share cancel and
// the rest chain into one loop. Empty when they share none or the rest is not a single loop.
Poly MergeAlongSharedEdges(const Poly& a, const Poly& b) {
    struct Edge {
        P2 from, to;
        bool used = false;
    };
    std::vector<Edge> edges;
    // Keeps the edges of p that other lacks. Both polygons run anticlockwise, so a common edge
    // from u to v appears in the other one as v to u. Edges that overlap only in part do not
    // cancel.
    auto add = [&](const Poly& p, const Poly& other) {
        for (size_t i = 0; i < p.size(); ++i) {
            const P2 u = p[i], v = p[(i + 1) % p.size()];
            bool shared = false;
            for (size_t j = 0; j < other.size() && !shared; ++j)
                shared = Near(other[j], v) && Near(other[(j + 1) % other.size()], u);
            if (!shared) edges.push_back({u, v});
        }
    };
    add(a, b);
    add(b, a);
    if (edges.size() >= a.size() + b.size()) return {};
    Poly loop{edges[0].from};
    edges[0].used = true;
    P2 at = edges[0].to;
    // Walks the remaining edges from end point to start point. Two unit squares side by side keep
    // 6 of their 8 edges; these close into one loop, and CleanPolygon drops the two points in the
    // middle of the long sides, leaving a 2 x 1 rectangle. A separate second loop stops the walk
    // early and the result is empty.
    for (size_t step = 1; step < edges.size(); ++step) {
        auto next = std::find_if(edges.begin(), edges.end(), [&](const Edge& e) { return !e.used && Near(e.from, at); });
        if (next == edges.end()) return {};
        next->used = true;
        loop.push_back(next->from);
        at = next->to;
    }
    if (!Near(at, loop.front())) return {};
    return CleanPolygon(loop);
}

double SharedLength(const Poly& a, const Poly& b) {
    double length = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const P2 u = a[i], v = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j)
            if (Near(b[j], v) && Near(b[(j + 1) % b.size()], u)) length += Dist(u, v);
    }
    return length;
}

// Pieces a finger could not pick are merged into the neighbour they share most edge with; a piece
// with no such neighbour is kept as decoration (always locked).
std::vector<Poly> MergeSlivers(std::vector<Poly> pieces, double width, double height, std::vector<bool>& decoration) {
    double minArea = 0; // follows the median as merges change it
    // The pixel limit in board units: a 10 x 10 board shows min(49, 79) * 1.8 = 88.2 pixels per
    // unit, so a piece must be about 24 / 88.2 = 0.27 units wide.
    const double minWidth = MinTilePixels / PixelsPerUnitAtMaxZoom(width, height);
    auto tooSmall = [&](const Poly& p) {
        return std::fabs(SignedArea(p)) < minArea || MinWidth(p) < minWidth || !PointInPolygon(p, Centroid(p));
    };
    decoration.assign(pieces.size(), false);
    // Each round either erases a piece or marks one as decoration, and a mark is cleared only in a
    // round that also erases, so the loop ends. It returns once no unmarked piece is too small by
    // the current median.
    for (;;) {
        minArea = MinTileAreaFraction * MedianTileArea(pieces);
        // The smallest piece that is too small and not yet given up on.
        size_t worst = pieces.size();
        for (size_t i = 0; i < pieces.size(); ++i)
            if (!decoration[i] && tooSmall(pieces[i]) &&
                (worst == pieces.size() || std::fabs(SignedArea(pieces[i])) < std::fabs(SignedArea(pieces[worst]))))
                worst = i;
        if (worst == pieces.size()) return pieces;
        size_t best = pieces.size();
        double bestShared = 0;
        Poly merged;
        for (size_t j = 0; j < pieces.size(); ++j) {
            if (j == worst) continue;
            const double shared = SharedLength(pieces[worst], pieces[j]);
            // Only a strictly longer border replaces the choice, so the first neighbour wins a tie
            // and one touching only at a corner is passed over.
            if (shared <= bestShared) continue;
            Poly candidate = MergeAlongSharedEdges(pieces[worst], pieces[j]);
            if (candidate.size() < 3 || !PointInPolygon(candidate, Centroid(candidate))) continue;
            best = j;
            bestShared = shared;
            merged = candidate;
        }
        if (best == pieces.size()) {
            decoration[worst] = true;
            continue;
        }
        pieces[best] = merged;
        // A decoration that has grown enough becomes a normal tile. An unmarked neighbour stays
        // unmarked and is judged again in the next round, even if it is still too small.
        decoration[best] = decoration[best] && tooSmall(merged);
        // Erasing shifts the later indices, so best is updated before this. Both lists lose the
        // same position to stay parallel.
        pieces.erase(pieces.begin() + static_cast<long>(worst));
        decoration.erase(decoration.begin() + static_cast<long>(worst));
    }
}

} // namespace

// The whole board is fitted into the phone area, so the tighter direction sets the scale. The 1e-9
// floor avoids dividing by a zero size.
double PixelsPerUnitAtMaxZoom(double width, double height) {
    return std::min(PhoneBoardAreaWidth / std::max(width, 1e-9), PhoneBoardAreaHeight / std::max(height, 1e-9)) *
           PhoneMaxZoom;
}

// A convex shape is narrowest with one of its edges lying flat against a side, so testing the
// hull's edge directions is enough. A 2 x 1 rectangle gives 1. Dents in the outline do not count,
// and fewer than three points give 0.
double MinWidth(const Poly& poly) {
    // Convex hull (monotone chain), then the smallest extent across any hull edge.
    Poly points = poly;
    std::sort(points.begin(), points.end(), [](P2 a, P2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) return 0;
    Poly hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The upper chain runs back from right to left. t stops the pops from eating into the finished
    // lower chain, and the last point written repeats the first, which the resize drops.
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    double best = 1e300;
    for (size_t i = 0; i < hull.size(); ++i) {
        const P2 a = hull[i], b = hull[(i + 1) % hull.size()];
        const double len = Dist(a, b);
        if (len < 1e-12) continue;
        double far = 0;
        for (P2 p : hull) far = std::max(far, std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len);
        best = std::min(best, far);
    }
    return best == 1e300 ? 0 : best;
}

// An even count takes the upper of the two middle values: areas 1, 2, 3, 4 give 3. An empty list
// gives 0.
double MedianTileArea(const std::vector<Poly>& outlines) {
    if (outlines.empty()) return 0;
    std::vector<double> areas;
    for (const Poly& p : outlines) areas.push_back(std::fabs(SignedArea(p)));
    std::nth_element(areas.begin(), areas.begin() + static_cast<long>(areas.size() / 2), areas.end());
    return areas[areas.size() / 2];
}

Tiling FinishTiling(Family kind, double width, double height, const std::vector<Poly>& raw, const char* prefix) {
    Tiling tiling;
    tiling.Kind = kind;
    tiling.Width = width;
    tiling.Height = height;
    // Pieces the edge leaves without area are dropped; the rest are anticlockwise.
    const double minArea = 1e-4 * width * height / std::max<size_t>(raw.size(), 1);
    std::vector<Poly> pieces;
    for (const Poly& outline : raw) {
        Poly clipped = ClipToRect(outline, 0, 0, width, height);
        if (clipped.size() < 3) continue;
        const double area = SignedArea(clipped);
        if (std::fabs(area) < minArea) continue;
        // Merging cancels edges that run in opposite directions and FindRotation compares vertices
        // in order, so both depend on equal winding.
        if (area < 0) std::reverse(clipped.begin(), clipped.end());
        pieces.push_back(clipped);
    }
    std::vector<bool> decoration;
    pieces = MergeSlivers(std::move(pieces), width, height, decoration);
    std::vector<double> shapeAreas;
    for (size_t piece = 0; piece < pieces.size(); ++piece) {
        const Poly& clipped = pieces[piece];
        const double area = SignedArea(clipped);
        const P2 c = Centroid(clipped);
        Poly local = Translate(clipped, -c.x, -c.y);
        PlacedTile tile;
        tile.Pos = c;
        tile.Decoration = decoration[piece];
        tile.Locked = tile.Decoration;
        int found = -1;
        // Tests run from cheap to costly: vertex count, area, then the full rotation match.
        // shapeAreas has to stay parallel to tiling.Shapes for this.
        for (size_t s = 0; s < tiling.Shapes.size() && found < 0; ++s) {
            if (tiling.Shapes[s].Vertices.size() != local.size()) continue;
            if (std::fabs(shapeAreas[s] - std::fabs(area)) > 1e-6 * std::max(1.0, shapeAreas[s])) continue;
            const double rot = FindRotation(tiling.Shapes[s].Vertices, local);
            if (!std::isnan(rot)) {
                found = static_cast<int>(s);
                tile.Rot = rot;
            }
        }
        if (found < 0) {
            // The first tile of a new shape defines its unrotated form, so its own rotation is 0.
            // The number in Type equals the shape's index: sq0, sq1 and so on.
            TileShape shape;
            shape.Type = std::string(prefix) + std::to_string(tiling.Shapes.size());
            shape.Vertices = local;
            shape.RotationaSymmetry = CountSymmetry(local);
            tiling.Shapes.push_back(shape);
            shapeAreas.push_back(std::fabs(area));
            found = static_cast<int>(tiling.Shapes.size()) - 1;
            tile.Rot = 0;
        }
        tile.ShapeIndex = found;
        tiling.Tiles.push_back(tile);
    }
    return tiling;
}


// Shoelace formula: positive for anticlockwise outlines, negative for clockwise ones. The unit
// square sums to 2 and gives 1.
double SignedArea(const Poly& poly) {
    double sum = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2 a = poly[i], b = poly[(i + 1) % poly.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

P2 Centroid(const Poly& poly) {
    double cx = 0, cy = 0, area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const double cross = a.x * b.y - b.x * a.y;
        area += cross;
        cx += (a.x + b.x) * cross;
        cy += (a.y + b.y) * cross;
    }
    // area holds twice the signed area, hence the factor 3 below instead of 6. An outline with
    // almost no area would blow up the division, so its first vertex is used, or the origin when
    // it is empty.
    if (std::fabs(area) < 1e-12) return poly.empty() ? P2{} : poly[0];
    return {cx / (3 * area), cy / (3 * area)};
}

bool PointInPolygon(const Poly& poly, P2 p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const P2 a = poly[i], b = poly[j];
        // Each edge crossed by a ray to the right flips the answer. Testing both ends with the
        // same strict comparison skips horizontal edges, so the division never meets equal y
        // values, and counts a crossing through a vertex correctly.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

Poly CleanPolygon(const Poly& poly) {
    Poly out;
    for (P2 p : poly)
        if (out.empty() || Dist(out.back(), p) > 1e-9) out.push_back(p);
    while (out.size() > 1 && Dist(out.front(), out.back()) <= 1e-9) out.pop_back();
    bool changed = true;
    while (changed && out.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < out.size(); ++i) {
            const P2 a = out[(i + out.size() - 1) % out.size()], b = out[i], c = out[(i + 1) % out.size()];
            // Cross divided by both lengths is the sine of the turn at b, so b goes when the path
            // runs straight on or doubles straight back. The scan restarts after a removal because
            // the neighbours have changed. In (0,0), (1,0), (2,0), (2,1), (0,1) only (1,0) is
            // dropped.
            const double lengths = Dist(a, b) * Dist(b, c);
            if (lengths < 1e-18 || std::fabs(Cross(a, b, c)) < 1e-9 * lengths) {
                out.erase(out.begin() + static_cast<long>(i));
                changed = true;
                break;
            }
        }
    }
    return out.size() >= 3 ? out : Poly{};
}

Poly ClipToRect(const Poly& poly, double x0, double y0, double x1, double y1) {
    Poly current = poly;
    // Each edge as (axis, bound, keepBelow).
    const struct {
        int axis;
        double bound;
        bool keepBelow;
    } edges[] = {{0, x0, false}, {0, x1, true}, {1, y0, false}, {1, y1, true}};
    // Each pass cuts the result of the one before by one side. Against x >= 0, an edge from (-1,
    // 0) to (1, 0) gets t = 0.5 and adds (0, 0).
    for (const auto& e : edges) {
        Poly next;
        auto value = [&](P2 p) { return e.axis == 0 ? p.x : p.y; };
        auto inside = [&](P2 p) { return e.keepBelow ? value(p) <= e.bound + 1e-12 : value(p) >= e.bound - 1e-12; };
        for (size_t i = 0; i < current.size(); ++i) {
            const P2 a = current[i], b = current[(i + 1) % current.size()];
            const bool ina = inside(a), inb = inside(b);
            if (ina) next.push_back(a);
            if (ina != inb) {
                const double t = (e.bound - value(a)) / (value(b) - value(a));
                P2 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                // Interpolation can round, so the cut coordinate is set to the bound itself and
                // cut corners lie exactly on the board edge.
                if (e.axis == 0) p.x = e.bound;
                else p.y = e.bound;
                next.push_back(p);
            }
        }
        current = next;
        if (current.empty()) return {};
    }
    return CleanPolygon(current);
}

uint64_t Rng::Next() {
    // Unsigned overflow wraps by definition, so the sequence depends on the seed alone. An added
    // or removed draw changes all content generated after it from the same generator.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the largest
// result stays just below 1.
double Rng::Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

int Rng::Range(int lo, int hiExclusive) {
    // An empty range returns lo without drawing, so the sequence does not advance.
    if (hiExclusive <= lo) return lo;
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hiExclusive - lo));
}

double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

const char* FamilyName(Family family) {
    switch (family) {
    case Family::Square: return "square";
    case Family::Brick: return "brick";
    case Family::Hexagonal: return "hexagonal";
    case Family::Triangular: return "triangular";
    case Family::Rhombille: return "rhombille";
    case Family::OctagonSquare: return "octagon-square";
    case Family::Cairo: return "cairo";
    case Family::Rings: return "rings";
    case Family::Diamonds: return "diamonds";
    case Family::Strips: return "strips";
    case Family::MixedRectangles: return "mixed-rectangles";
    case Family::Mosaic: return "mosaic";
    }
    return "unknown";
}

std::vector<Family> AllFamilies() {
    std::vector<Family> out;
    // Relies on the enum counting up from 0 without gaps; a family added without raising
    // FamilyCount would be left out.
    for (int i = 0; i < FamilyCount; ++i) out.push_back(static_cast<Family>(i));
    return out;
}

// The vertices are centred on the centroid, so they are rotated first and moved to Pos second.
// ShapeIndex must refer to this tiling's own Shapes.
Poly Tiling::Outline(const PlacedTile& tile) const {
    Poly out;
    for (P2 v : Shapes[static_cast<size_t>(tile.ShapeIndex)].Vertices) {
        const P2 r = Rotate(v, tile.Rot);
        out.push_back({r.x + tile.Pos.x, r.y + tile.Pos.y});
    }
    return out;
}

const char* LockPatternName(LockPattern pattern) {
    switch (pattern) {
    case LockPattern::None: return "none";
    case LockPattern::Corners: return "corners";
    case LockPattern::Border: return "border";
    case LockPattern::Stripes: return "stripes";
    case LockPattern::Sparse: return "sparse";
    }
    return "none";
}

namespace {

// Sets locks and never clears them, so patterns stack on each other and on decoration locks.
// Sparse alone draws from rng, once per tile.
void LockByPattern(Tiling& tiling, LockPattern pattern, Rng& rng) {
    const double w = tiling.Width, h = tiling.Height;
    switch (pattern) {
    case LockPattern::None: break;
    case LockPattern::Corners: {
        const P2 corners[] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
        for (P2 corner : corners) {
            size_t best = 0;
            double bestDist = 1e300;
            // The nearest centroid wins, the lowest index on a tie. On a small board one tile can
            // serve two corners, so fewer than four may be locked. Needs at least one tile.
            for (size_t i = 0; i < tiling.Tiles.size(); ++i) {
                const double dd = Dist(tiling.Tiles[i].Pos, corner);
                if (dd < bestDist) {
                    bestDist = dd;
                    best = i;
                }
            }
            tiling.Tiles[best].Locked = true;
        }
        break;
    }
    case LockPattern::Border:
        for (PlacedTile& tile : tiling.Tiles)
            for (P2 v : tiling.Outline(tile))
                if (v.x < 1e-6 || v.y < 1e-6 || v.x > w - 1e-6 || v.y > h - 1e-6) {
                    tile.Locked = true;
                    break;
                }
        break;
    case LockPattern::Stripes: {
        // 144 tiles give 12 / 1.5 = 8 bands, of which bands 1 and 5 are locked; with the minimum
        // of three it is the middle one. The clamp below keeps a centroid at y = h in the last
        // band.
        const int bands = std::max(3, static_cast<int>(std::lround(std::sqrt(tiling.Tiles.size()) / 1.5)));
        for (PlacedTile& tile : tiling.Tiles) {
            const int band = std::min(bands - 1, static_cast<int>(tile.Pos.y / h * bands));
            if (band % 4 == 1) tile.Locked = true;
        }
        break;
    }
    case LockPattern::Sparse:
        for (PlacedTile& tile : tiling.Tiles)
            if (rng.Unit() < 0.09) tile.Locked = true;
        break;
    }
}

// Counts everything before locking anything. Afterwards each shape has either no movable tile or
// at least two, so this must run after the last pattern.
void LockLoneTiles(Tiling& tiling) {
    std::map<int, int> movable;
    for (const PlacedTile& tile : tiling.Tiles)
        if (!tile.Locked) ++movable[tile.ShapeIndex];
    for (PlacedTile& tile : tiling.Tiles)
        if (!tile.Locked && movable[tile.ShapeIndex] < 2) tile.Locked = true;
}

size_t MovableCount(const Tiling& tiling) {
    return static_cast<size_t>(std::count_if(tiling.Tiles.begin(), tiling.Tiles.end(),
                                             [](const PlacedTile& t) { return !t.Locked; }));
}

} // namespace

void ApplyLocks(Tiling& tiling, LockPattern pattern, Rng& rng, bool anchorCorners) {
    for (PlacedTile& tile : tiling.Tiles) tile.Locked = tile.Decoration;
    LockByPattern(tiling, pattern, rng);
    if (anchorCorners) LockByPattern(tiling, LockPattern::Corners, rng);
    LockLoneTiles(tiling);
    // A pattern that freezes most of a small board falls back to the corners.
    if (MovableCount(tiling) * 2 < tiling.Tiles.size() && pattern != LockPattern::Corners) {
        // With 20 tiles, 9 movable ones lead here and 10 do not. Locks are reset first so the
        // failed pattern leaves no trace.
        for (PlacedTile& tile : tiling.Tiles) tile.Locked = tile.Decoration;
        LockByPattern(tiling, LockPattern::Corners, rng);
        LockLoneTiles(tiling);
    }
    // After LockLoneTiles the count is 0 or at least 2, so here nothing can move. The last resort
    // gives up pattern and corner locks, keeping only decorations and lone tiles locked.
    if (MovableCount(tiling) < 2) {
        for (PlacedTile& tile : tiling.Tiles) tile.Locked = tile.Decoration;
        LockLoneTiles(tiling);
    }
}

} // namespace vantor::content
