/*
 * Lays out the raw polygons of each tiling family and hands them to FinishTiling, which clips them
 * and finds the shared shapes. MakeTiling limits the request and picks the builder. Most builders
 * size their board with GridFor in the family's own units and then cover the rectangle, often past
 * its edges, since clipping removes the surplus; a gap would stay a hole. Strips, mixed rectangles
 * and mosaics draw from the generator, while the other families depend on count and aspect alone,
 * and rings on the count only.
 */
#include "tools/content/tiling.h"

#include <algorithm>
#include <cmath>

namespace vantor::content {

namespace {

constexpr double kPi = 3.14159265358979323846;

Poly Translate(const Poly& poly, double dx, double dy, double scale) {
    Poly out;
    out.reserve(poly.size());
    for (P2 p : poly) out.push_back({p.x * scale + dx, p.y * scale + dy});
    return out;
}

// radius reaches to the corners, not the sides, and the corners run anticlockwise from
// startDegrees. Six sides from 30 degrees stand on a point; from 0 degrees they lie on a flat
// side.
Poly RegularPolygon(P2 centre, double radius, int sides, double startDegrees) {
    Poly out;
    for (int i = 0; i < sides; ++i) {
        const double a = (startDegrees + 360.0 * i / sides) * kPi / 180.0;
        out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return out;
}

Poly RectPoly(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

struct Dims {
    int cols, rows;
};

// Columns and rows of cells of size cellW x cellH for about `count` cells at the given aspect.
Dims GridFor(int count, double aspect, double cellW, double cellH, int minCols = 2, int minRows = 2) {
    // A board of width w has the area w * w * aspect, which is set equal to count cells. 24 unit
    // cells at aspect 1.5 give width 4, so 4 columns, and 24 / 4 = 6 rows. Rows come from the
    // rounded column count so the product stays near count.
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
    return FinishTiling(Family::Square, d.cols, d.rows, raw, "sq");
}

Tiling MakeBrick(int n, double aspect) {
    const Dims d = GridFor(n, aspect, 2, 1);
    std::vector<Poly> raw;
    for (int j = 0; j < d.rows; ++j) {
        // Odd rows start half a brick early, so each row needs one brick more than cols to reach
        // the right edge. With 3 columns an odd row covers -1 to 7 on a board 6 wide and ends in
        // two half bricks; in even rows the extra brick lies outside and is dropped.
        const double offset = (j % 2) ? -1.0 : 0.0;
        for (int i = 0; i <= d.cols; ++i) raw.push_back(RectPoly(offset + 2 * i, j, offset + 2 * i + 2, j + 1));
    }
    return FinishTiling(Family::Brick, 2.0 * d.cols, d.rows, raw, "br");
}

Tiling MakeHexagonal(int n, double aspect) {
    const double r = 0.62;
    // Hexagons standing on a point are sqrt(3) * r wide, and their rows interlock at 1.5 * r. The
    // first and last rows are centred on the board's edges, so clipping halves them.
    const double dx = std::sqrt(3.0) * r, dy = 1.5 * r;
    const Dims d = GridFor(n, aspect, dx, dy);
    std::vector<Poly> raw;
    for (int j = 0; j <= d.rows; ++j)
        for (int i = -1; i <= d.cols + 1; ++i)
            raw.push_back(RegularPolygon({i * dx + ((j % 2) ? dx / 2 : 0), j * dy}, r, 6, 30));
    return FinishTiling(Family::Hexagonal, d.cols * dx, d.rows * dy, raw, "hex");
}

Tiling MakeTriangular(int n, double aspect) {
    const double t = 1.2, h = std::sqrt(3.0) / 2 * t;
    const Dims d = GridFor(n, aspect, t / 2, h);
    std::vector<Poly> raw;
    for (int j = 0; j < d.rows; ++j) {
        const double y0 = j * h, y1 = (j + 1) * h;
        // Each step of half a side adds one triangle, pointing up and down in turn. Adding j to
        // the parity flips the next row, so bases meet bases as whole edges, which merging depends
        // on.
        for (int k = -1; k <= d.cols + 1; ++k) {
            const double cx = k * t / 2;
            if ((k + j) % 2 == 0) raw.push_back({{cx - t / 2, y0}, {cx + t / 2, y0}, {cx, y1}});
            else raw.push_back({{cx - t / 2, y1}, {cx, y0}, {cx + t / 2, y1}});
        }
    }
    return FinishTiling(Family::Triangular, d.cols * t / 2, d.rows * h, raw, "tri");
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
            // Each rhombus takes the centre and three consecutive corners, 120 degrees of the
            // hexagon; the modulo brings the third one back to corner 0. Odd columns sit half a
            // cell higher so the hexagons interlock.
            for (int k = 0; k < 3; ++k) raw.push_back({c, hex[2 * k], hex[2 * k + 1], hex[(2 * k + 2) % 6]});
        }
    return FinishTiling(Family::Rhombille, d.cols * dx, d.rows * dy, raw, "rh");
}

Tiling MakeOctagonSquare(int n, double aspect) {
    const double s = 0.6, period = s * (1 + std::sqrt(2.0));
    const Dims d = GridFor((n + 1) / 2, aspect, period, period);
    std::vector<Poly> raw;
    // Corner radius of an octagon with side s, whose width across the flats is exactly period, so
    // octagons in neighbouring cells share a side.
    const double octRadius = s / (2 * std::sin(kPi / 8));
    for (int j = 0; j < d.rows; ++j)
        for (int i = 0; i < d.cols; ++i)
            raw.push_back(RegularPolygon({(i + 0.5) * period, (j + 0.5) * period}, octRadius, 8, 22.5));
    // Squares on their points, also with side s, fill the gaps at the cell corners. The loops
    // include both ends because the board's border has such corners too, where clipping cuts the
    // squares.
    for (int j = 0; j <= d.rows; ++j)
        for (int i = 0; i <= d.cols; ++i)
            raw.push_back(RegularPolygon({i * period, j * period}, s / std::sqrt(2.0), 4, 0));
    return FinishTiling(Family::OctagonSquare, d.cols * period, d.rows * period, raw, "oc");
}

Tiling MakeCairo(int n, double aspect) {
    // Each square of a checkerboard holds a segment through its centre (horizontal in dark squares,
    // vertical in light ones); a pentagon is the two halves meeting across one square edge.
    const double k = 1.4, a = (4 - std::sqrt(7.0)) / 6;
    const Dims d = GridFor((n + 1) / 2, aspect, k, k);
    // The four pentagons around one dark square, in units of that square. Each reaches into a
    // light neighbour, so visiting dark squares alone covers both kinds, and the loops start at -1
    // to fill light squares along the border.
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
    return FinishTiling(Family::Cairo, d.cols * k, d.rows * k, raw, "ca");
}

// Points of a circle of radius r at the angles k * 360 / count that lie in [a0, a1] degrees.
void ArcPoints(Poly& out, P2 c, double r, int count, double a0, double a1, bool reverse) {
    const double step = 360.0 / count;
    // The small tolerances keep an end angle that rounding has pushed just off its grid step.
    // Points come from the circle's common grid, not from a0, so arcs on both sides of a circle
    // get the same ones.
    const long first = std::lround(std::ceil(a0 / step - 1e-9)), last = std::lround(std::floor(a1 / step + 1e-9));
    std::vector<P2> points;
    for (long k = first; k <= last; ++k) {
        const double a = k * step * kPi / 180.0;
        points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    if (reverse) std::reverse(points.begin(), points.end());
    out.insert(out.end(), points.begin(), points.end());
}

Tiling MakeRingsWithWidth(int n, double dr) {
    const double side = std::sqrt(static_cast<double>(n));
    const P2 c{side / 2, side / 2};
    const double r0 = 0.9 * dr, reach = side / std::sqrt(2.0);
    // Sector counts per ring: powers of two times eight, doubling when sectors grow too wide, so
    // the boundaries of one ring are a subset of the next and neighbouring arcs share their points.
    std::vector<int> sectors{1};
    std::vector<double> radii{0, r0};
    // sectors[i] lies between radii[i] and radii[i + 1], with the centre disc as entry 0. For n =
    // 36 and dr = 1 the reach is 4.24, and the rings get 8, 16, 16 and 32 sectors: the second has
    // mid radius 2.4, where 8 sectors would be 1.88 wide, above 1.6.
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
        // One grid per circle serves the rings on both sides, so their arcs break into identical
        // edges and can be merged. With 16 sectors q grows to 4, giving 64 points 5.6 degrees
        // apart. The outermost circle has only an inner ring.
        const int k = std::max(sectors[b - 1], b < sectors.size() ? sectors[b] : sectors[b - 1]);
        int q = 1;
        while (360.0 / (k * q) > 8.0) q *= 2;
        grid[b] = k * q;
    }
    std::vector<Poly> raw;
    Poly centre;
    // Stopping just short of 360 degrees keeps the first point from being repeated.
    ArcPoints(centre, c, r0, grid[1], 0, 360.0 - 1e-6, false);
    raw.push_back(centre);
    for (size_t ring = 1; ring < sectors.size(); ++ring) {
        const int k = sectors[ring];
        for (int s = 0; s < k; ++s) {
            const double a0 = 360.0 * s / k, a1 = 360.0 * (s + 1) / k;
            Poly sector;
            // Outer arc forwards, inner arc backwards: together they form one anticlockwise
            // outline.
            ArcPoints(sector, c, radii[ring + 1], grid[ring + 1], a0, a1, false);
            ArcPoints(sector, c, radii[ring], grid[ring], a0, a1, true);
            raw.push_back(sector);
        }
    }
    return FinishTiling(Family::Rings, side, side, raw, "ring");
}

// Cut corners add pieces, so small boards take wider rings to stay near the target count.
Tiling MakeRings(int n) {
    double dr = 1.0;
    Tiling tiling = MakeRingsWithWidth(n, dr);
    // Each retry widens the rings by 8 percent, up to about 2.5 times after 12 tries. The last
    // attempt is kept even if it still has too many tiles.
    for (int i = 0; i < 12 && tiling.Tiles.size() > n * 1.2; ++i) tiling = MakeRingsWithWidth(n, dr *= 1.08);
    return tiling;
}

Tiling MakeDiamonds(int n, double aspect) {
    const double dw = 1.0, dh = 1.6;
    const Dims d = GridFor((n + 1) / 2, aspect, dw, dh);
    std::vector<Poly> raw;
    auto diamond = [&](double x, double y) {
        raw.push_back({{x, y - dh / 2}, {x + dw / 2, y}, {x, y + dh / 2}, {x - dw / 2, y}});
    };
    // Every cell contributes one diamond at its corner and one at its centre, which is why the
    // grid is sized for half the count.
    for (int j = 0; j <= d.rows; ++j)
        for (int i = 0; i <= d.cols; ++i) {
            diamond(i * dw, j * dh);
            diamond((i + 0.5) * dw, (j + 0.5) * dh);
        }
    return FinishTiling(Family::Diamonds, d.cols * dw, d.rows * dh, raw, "dia");
}

Tiling MakeStrips(int n, double aspect, Rng& rng) {
    const double widths[] = {1.0, 1.5, 2.0, 3.0};
    const double perRow = 0.625; // mean of 1 / width
    int blocks = std::max(1, static_cast<int>(std::lround(std::sqrt(n / (perRow * aspect)) / 6)));
    // All four widths divide 6, so every row ends flush with the board and no strip is cut. For 60
    // tiles at aspect 1.5 the ideal width is 8, which rounds to one block of 6, and 60 / (0.625 *
    // 6) gives 16 rows.
    const double width = 6.0 * blocks;
    const int rows = std::max(3, static_cast<int>(std::lround(n / (perRow * width))));
    std::vector<Poly> raw;
    for (int j = 0; j < rows; ++j) {
        const double w = widths[rng.Range(0, 4)];
        for (double x = 0; x < width - 1e-9; x += w) raw.push_back(RectPoly(x, j, x + w, j + 1));
    }
    return FinishTiling(Family::Strips, width, rows, raw, "st");
}

Tiling MakeMixedRectangles(int n, double aspect, Rng& rng) {
    // Twice the count in unit cells, as a tile is taken to cover about two.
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
            // A free cell always accepts the 1 x 1 size, so fits is never empty. The pick is
            // weighted: with all seven sizes the total is 18, and a pick of 5 passes 2 x 2 (weight
            // 3), leaving 2, which falls within the 4 of 2 x 1.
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
    return FinishTiling(Family::MixedRectangles, d.cols, d.rows, raw, "mr");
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
            // One draw decides the cell: a double rectangle below 0.25, a square up to 0.45,
            // otherwise two triangles split along either diagonal with equal chance. In the last
            // column a double has no room and becomes a square. The triangles are all congruent by
            // rotation.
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
    return FinishTiling(Family::Mosaic, d.cols * cell, d.rows * cell, raw, "mo");
}

} // namespace

Tiling MakeTiling(Family family, int targetCount, double aspect, Rng& rng) {
    // Out-of-range requests are adjusted, not rejected: at least 4 tiles, and an aspect between
    // 0.5 and 2.5, which also keeps GridFor from dividing by zero.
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

} // namespace vantor::content
