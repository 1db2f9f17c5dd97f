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

Poly Translate(const Poly& poly, double dx, double dy, double scale = 1.0) {
    Poly out;
    out.reserve(poly.size());
    for (P2 p : poly) out.push_back({p.x * scale + dx, p.y * scale + dy});
    return out;
}

Poly RegularPolygon(P2 centre, double radius, int sides, double startDegrees) {
    Poly out;
    for (int i = 0; i < sides; ++i) {
        const double a = (startDegrees + 360.0 * i / sides) * kPi / 180.0;
        out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return out;
}

Poly RectPoly(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Clips the raw outlines, then gives congruent outlines one shared shape each.
Tiling Finish(Family kind, double width, double height, const std::vector<Poly>& raw, const char* prefix) {
    Tiling tiling;
    tiling.Kind = kind;
    tiling.Width = width;
    tiling.Height = height;
    const double minArea = 1e-4 * width * height / std::max<size_t>(raw.size(), 1);
    std::vector<double> shapeAreas;
    for (const Poly& outline : raw) {
        Poly clipped = ClipToRect(outline, 0, 0, width, height);
        if (clipped.size() < 3) continue;
        const double area = SignedArea(clipped);
        if (std::fabs(area) < minArea) continue;
        if (area < 0) std::reverse(clipped.begin(), clipped.end());
        const P2 c = Centroid(clipped);
        Poly local = Translate(clipped, -c.x, -c.y);
        PlacedTile tile;
        tile.Pos = c;
        int found = -1;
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

struct Dims {
    int cols, rows;
};

// Columns and rows of cells of size cellW x cellH for about `count` cells at the given aspect.
Dims GridFor(int count, double aspect, double cellW, double cellH, int minCols = 2, int minRows = 2) {
    const double width = std::sqrt(count * cellW * cellH / aspect);
    const int cols = std::max(minCols, static_cast<int>(std::lround(width / cellW)));
    const int rows = std::max(minRows, static_cast<int>(std::lround(static_cast<double>(count) / cols)));
    return {cols, rows};
}

Tiling MakeSquare(int n, double aspect) {
    const Dims d = GridFor(n, aspect, 1, 1);
    std::vector<Poly> raw;
    for (int j = 0; j < d.rows; ++j)
        for (int i = 0; i < d.cols; ++i) raw.push_back(RectPoly(i, j, i + 1, j + 1));
    return Finish(Family::Square, d.cols, d.rows, raw, "sq");
}

Tiling MakeBrick(int n, double aspect) {
    const Dims d = GridFor(n, aspect, 2, 1);
    std::vector<Poly> raw;
    for (int j = 0; j < d.rows; ++j) {
        const double offset = (j % 2) ? -1.0 : 0.0;
        for (int i = 0; i <= d.cols; ++i) raw.push_back(RectPoly(offset + 2 * i, j, offset + 2 * i + 2, j + 1));
    }
    return Finish(Family::Brick, 2.0 * d.cols, d.rows, raw, "br");
}

Tiling MakeHexagonal(int n, double aspect) {
    const double r = 0.62;
    const double dx = std::sqrt(3.0) * r, dy = 1.5 * r;
    const Dims d = GridFor(n, aspect, dx, dy);
    std::vector<Poly> raw;
    for (int j = 0; j <= d.rows; ++j)
        for (int i = -1; i <= d.cols + 1; ++i)
            raw.push_back(RegularPolygon({i * dx + ((j % 2) ? dx / 2 : 0), j * dy}, r, 6, 30));
    return Finish(Family::Hexagonal, d.cols * dx, d.rows * dy, raw, "hex");
}

Tiling MakeTriangular(int n, double aspect) {
    const double t = 1.2, h = std::sqrt(3.0) / 2 * t;
    const Dims d = GridFor(n, aspect, t / 2, h);
    std::vector<Poly> raw;
    for (int j = 0; j < d.rows; ++j) {
        const double y0 = j * h, y1 = (j + 1) * h;
        for (int k = -1; k <= d.cols + 1; ++k) {
            const double cx = k * t / 2;
            if ((k + j) % 2 == 0) raw.push_back({{cx - t / 2, y0}, {cx + t / 2, y0}, {cx, y1}});
            else raw.push_back({{cx - t / 2, y1}, {cx, y0}, {cx + t / 2, y1}});
        }
    }
    return Finish(Family::Triangular, d.cols * t / 2, d.rows * h, raw, "tri");
}

Tiling MakeRhombille(int n, double aspect) {
    const double r = 1.0;
    const double dx = 1.5 * r, dy = std::sqrt(3.0) * r;
    // Three rhombi per hexagon cell.
    const Dims d = GridFor((n + 2) / 3, aspect, dx, dy);
    std::vector<Poly> raw;
    for (int i = -1; i <= d.cols + 1; ++i)
        for (int j = -1; j <= d.rows + 1; ++j) {
            const P2 c{i * dx, j * dy + ((i % 2 != 0) ? dy / 2 : 0)};
            const Poly hex = RegularPolygon(c, r, 6, 0);
            for (int k = 0; k < 3; ++k) raw.push_back({c, hex[2 * k], hex[2 * k + 1], hex[(2 * k + 2) % 6]});
        }
    return Finish(Family::Rhombille, d.cols * dx, d.rows * dy, raw, "rh");
}

Tiling MakeOctagonSquare(int n, double aspect) {
    const double s = 0.6, period = s * (1 + std::sqrt(2.0));
    const Dims d = GridFor((n + 1) / 2, aspect, period, period);
    std::vector<Poly> raw;
    const double octRadius = s / (2 * std::sin(kPi / 8));
    for (int j = 0; j < d.rows; ++j)
        for (int i = 0; i < d.cols; ++i)
            raw.push_back(RegularPolygon({(i + 0.5) * period, (j + 0.5) * period}, octRadius, 8, 22.5));
    for (int j = 0; j <= d.rows; ++j)
        for (int i = 0; i <= d.cols; ++i)
            raw.push_back(RegularPolygon({i * period, j * period}, s / std::sqrt(2.0), 4, 0));
    return Finish(Family::OctagonSquare, d.cols * period, d.rows * period, raw, "oc");
}

Tiling MakeCairo(int n, double aspect) {
    // Each square of a checkerboard holds a segment through its centre (horizontal in dark squares,
    // vertical in light ones); a pentagon is the two halves meeting across one square edge.
    const double k = 1.4, a = (4 - std::sqrt(7.0)) / 6;
    const Dims d = GridFor((n + 1) / 2, aspect, k, k);
    const std::vector<Poly> pieces = {
        {{a, .5}, {1 - a, .5}, {1, 1}, {.5, 1 + a}, {0, 1}},
        {{0, 0}, {.5, -a}, {1, 0}, {1 - a, .5}, {a, .5}},
        {{1 - a, .5}, {1, 0}, {1.5, a}, {1.5, 1 - a}, {1, 1}},
        {{a, .5}, {0, 1}, {-.5, 1 - a}, {-.5, a}, {0, 0}},
    };
    std::vector<Poly> raw;
    for (int j = -1; j <= d.rows; ++j)
        for (int i = -1; i <= d.cols; ++i) {
            if (((i + j) % 2 + 2) % 2 != 0) continue;
            for (const Poly& p : pieces) raw.push_back(Translate(p, i * k, j * k, k));
        }
    return Finish(Family::Cairo, d.cols * k, d.rows * k, raw, "ca");
}

// Points of a circle of radius r at the angles k * 360 / count that lie in [a0, a1] degrees.
void ArcPoints(Poly& out, P2 c, double r, int count, double a0, double a1, bool reverse) {
    const double step = 360.0 / count;
    const long first = std::lround(std::ceil(a0 / step - 1e-9)), last = std::lround(std::floor(a1 / step + 1e-9));
    std::vector<P2> points;
    for (long k = first; k <= last; ++k) {
        const double a = k * step * kPi / 180.0;
        points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    if (reverse) std::reverse(points.begin(), points.end());
    out.insert(out.end(), points.begin(), points.end());
}

Tiling MakeRings(int n) {
    const double side = std::max(4.0, std::sqrt(static_cast<double>(n)));
    const P2 c{side / 2, side / 2};
    const double r0 = 0.9, dr = 1.0, reach = side / std::sqrt(2.0);
    // Sector counts per ring: powers of two times eight, doubling when sectors grow too wide, so
    // the boundaries of one ring are a subset of the next and neighbouring arcs share their points.
    std::vector<int> sectors{1};
    std::vector<double> radii{0, r0};
    while (radii.back() < reach) {
        const double mid = radii.back() + dr / 2;
        int k = sectors.size() == 1 ? 8 : sectors.back();
        if (2 * kPi * mid / k > 1.6 * dr) k *= 2;
        sectors.push_back(k);
        radii.push_back(radii.back() + dr);
    }
    // Angular grid of each boundary circle: fine enough for smooth arcs, a multiple of both rings' counts.
    std::vector<int> grid(radii.size());
    for (size_t b = 1; b < radii.size(); ++b) {
        const int k = std::max(sectors[b - 1], b < sectors.size() ? sectors[b] : sectors[b - 1]);
        int q = 1;
        while (360.0 / (k * q) > 8.0) q *= 2;
        grid[b] = k * q;
    }
    std::vector<Poly> raw;
    Poly centre;
    ArcPoints(centre, c, r0, grid[1], 0, 360.0 - 1e-6, false);
    raw.push_back(centre);
    for (size_t ring = 1; ring < sectors.size(); ++ring) {
        const int k = sectors[ring];
        for (int s = 0; s < k; ++s) {
            const double a0 = 360.0 * s / k, a1 = 360.0 * (s + 1) / k;
            Poly sector;
            ArcPoints(sector, c, radii[ring + 1], grid[ring + 1], a0, a1, false);
            ArcPoints(sector, c, radii[ring], grid[ring], a0, a1, true);
            raw.push_back(sector);
        }
    }
    return Finish(Family::Rings, side, side, raw, "ring");
}

Tiling MakeDiamonds(int n, double aspect) {
    const double dw = 1.0, dh = 1.6;
    const Dims d = GridFor((n + 1) / 2, aspect, dw, dh);
    std::vector<Poly> raw;
    auto diamond = [&](double x, double y) {
        raw.push_back({{x, y - dh / 2}, {x + dw / 2, y}, {x, y + dh / 2}, {x - dw / 2, y}});
    };
    for (int j = 0; j <= d.rows; ++j)
        for (int i = 0; i <= d.cols; ++i) {
            diamond(i * dw, j * dh);
            diamond((i + 0.5) * dw, (j + 0.5) * dh);
        }
    return Finish(Family::Diamonds, d.cols * dw, d.rows * dh, raw, "dia");
}

Tiling MakeStrips(int n, double aspect, Rng& rng) {
    const double widths[] = {1.0, 1.5, 2.0, 3.0};
    const double perRow = 0.625; // mean of 1 / width
    int blocks = std::max(1, static_cast<int>(std::lround(std::sqrt(n / (perRow * aspect)) / 6)));
    const double width = 6.0 * blocks;
    const int rows = std::max(3, static_cast<int>(std::lround(n / (perRow * width))));
    std::vector<Poly> raw;
    for (int j = 0; j < rows; ++j) {
        const double w = widths[rng.Range(0, 4)];
        for (double x = 0; x < width - 1e-9; x += w) raw.push_back(RectPoly(x, j, x + w, j + 1));
    }
    return Finish(Family::Strips, width, rows, raw, "st");
}

Tiling MakeMixedRectangles(int n, double aspect, Rng& rng) {
    const Dims d = GridFor(2 * n, aspect, 1, 1, 3, 3);
    struct Size {
        int w, h, weight;
    };
    const Size sizes[] = {{2, 2, 3}, {2, 1, 4}, {1, 2, 4}, {3, 1, 2}, {1, 3, 2}, {3, 2, 1}, {1, 1, 2}};
    std::vector<char> used(static_cast<size_t>(d.cols * d.rows), 0);
    auto free = [&](int x, int y) { return x < d.cols && y < d.rows && !used[static_cast<size_t>(y * d.cols + x)]; };
    std::vector<Poly> raw;
    for (int y = 0; y < d.rows; ++y)
        for (int x = 0; x < d.cols; ++x) {
            if (!free(x, y)) continue;
            std::vector<Size> fits;
            int total = 0;
            for (const Size& s : sizes) {
                bool ok = true;
                for (int dy = 0; dy < s.h && ok; ++dy)
                    for (int dx = 0; dx < s.w && ok; ++dx) ok = free(x + dx, y + dy);
                if (ok) {
                    fits.push_back(s);
                    total += s.weight;
                }
            }
            int pick = rng.Range(0, total);
            Size chosen = fits.back();
            for (const Size& s : fits) {
                if (pick < s.weight) {
                    chosen = s;
                    break;
                }
                pick -= s.weight;
            }
            for (int dy = 0; dy < chosen.h; ++dy)
                for (int dx = 0; dx < chosen.w; ++dx) used[static_cast<size_t>((y + dy) * d.cols + x + dx)] = 1;
            raw.push_back(RectPoly(x, y, x + chosen.w, y + chosen.h));
        }
    return Finish(Family::MixedRectangles, d.cols, d.rows, raw, "mr");
}

Tiling MakeMosaic(int n, double aspect, Rng& rng) {
    const double cell = 1.2;
    const Dims d = GridFor(static_cast<int>(n / 1.4), aspect, cell, cell);
    std::vector<char> used(static_cast<size_t>(d.cols * d.rows), 0);
    std::vector<Poly> raw;
    for (int j = 0; j < d.rows; ++j)
        for (int i = 0; i < d.cols; ++i) {
            if (used[static_cast<size_t>(j * d.cols + i)]) continue;
            const double x0 = i * cell, y0 = j * cell, x1 = x0 + cell, y1 = y0 + cell;
            const double roll = rng.Unit();
            if (roll < 0.25 && i + 1 < d.cols && !used[static_cast<size_t>(j * d.cols + i + 1)]) {
                used[static_cast<size_t>(j * d.cols + i + 1)] = 1;
                raw.push_back(RectPoly(x0, y0, x1 + cell, y1));
            } else if (roll < 0.45) {
                raw.push_back(RectPoly(x0, y0, x1, y1));
            } else if (roll < 0.725) {
                raw.push_back({{x0, y0}, {x1, y0}, {x1, y1}});
                raw.push_back({{x0, y0}, {x1, y1}, {x0, y1}});
            } else {
                raw.push_back({{x0, y0}, {x1, y0}, {x0, y1}});
                raw.push_back({{x1, y0}, {x1, y1}, {x0, y1}});
            }
            used[static_cast<size_t>(j * d.cols + i)] = 1;
        }
    return Finish(Family::Mosaic, d.cols * cell, d.rows * cell, raw, "mo");
}

} // namespace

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
    if (std::fabs(area) < 1e-12) return poly.empty() ? P2{} : poly[0];
    return {cx / (3 * area), cy / (3 * area)};
}

bool PointInPolygon(const Poly& poly, P2 p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const P2 a = poly[i], b = poly[j];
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
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

int Rng::Range(int lo, int hiExclusive) {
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
    for (int i = 0; i < FamilyCount; ++i) out.push_back(static_cast<Family>(i));
    return out;
}

Poly Tiling::Outline(const PlacedTile& tile) const {
    Poly out;
    for (P2 v : Shapes[static_cast<size_t>(tile.ShapeIndex)].Vertices) {
        const P2 r = Rotate(v, tile.Rot);
        out.push_back({r.x + tile.Pos.x, r.y + tile.Pos.y});
    }
    return out;
}

Tiling MakeTiling(Family family, int targetCount, double aspect, Rng& rng) {
    targetCount = std::max(targetCount, 4);
    aspect = std::clamp(aspect, 0.5, 2.5);
    switch (family) {
    case Family::Square: return MakeSquare(targetCount, aspect);
    case Family::Brick: return MakeBrick(targetCount, aspect);
    case Family::Hexagonal: return MakeHexagonal(targetCount, aspect);
    case Family::Triangular: return MakeTriangular(targetCount, aspect);
    case Family::Rhombille: return MakeRhombille(targetCount, aspect);
    case Family::OctagonSquare: return MakeOctagonSquare(targetCount, aspect);
    case Family::Cairo: return MakeCairo(targetCount, aspect);
    case Family::Rings: return MakeRings(targetCount);
    case Family::Diamonds: return MakeDiamonds(targetCount, aspect);
    case Family::Strips: return MakeStrips(targetCount, aspect, rng);
    case Family::MixedRectangles: return MakeMixedRectangles(targetCount, aspect, rng);
    case Family::Mosaic: return MakeMosaic(targetCount, aspect, rng);
    }
    return MakeSquare(targetCount, aspect);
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

void LockByPattern(Tiling& tiling, LockPattern pattern, Rng& rng) {
    const double w = tiling.Width, h = tiling.Height;
    switch (pattern) {
    case LockPattern::None: break;
    case LockPattern::Corners: {
        const P2 corners[] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
        for (P2 corner : corners) {
            size_t best = 0;
            double bestDist = 1e300;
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

void ApplyLocks(Tiling& tiling, LockPattern pattern, Rng& rng) {
    for (PlacedTile& tile : tiling.Tiles) tile.Locked = false;
    LockByPattern(tiling, pattern, rng);
    LockLoneTiles(tiling);
    // A pattern that freezes most of a small board falls back to the corners.
    if (MovableCount(tiling) * 2 < tiling.Tiles.size() && pattern != LockPattern::Corners) {
        for (PlacedTile& tile : tiling.Tiles) tile.Locked = false;
        LockByPattern(tiling, LockPattern::Corners, rng);
        LockLoneTiles(tiling);
    }
    if (MovableCount(tiling) < 2) {
        for (PlacedTile& tile : tiling.Tiles) tile.Locked = false;
        LockLoneTiles(tiling);
    }
}

} // namespace vantor::content
