#pragma once
// Tiling families for generated boards: each family cuts a rectangle into polygon tiles, and the
// shared pipeline clips them to the rectangle and groups congruent tiles into shared shapes.
#include <cstdint>
#include <string>
#include <vector>

namespace vantor::content {

struct P2 {
    double x = 0, y = 0;
};
using Poly = std::vector<P2>;

double SignedArea(const Poly& poly);
P2 Centroid(const Poly& poly);
bool PointInPolygon(const Poly& poly, P2 p);
// Clips a polygon to an axis-aligned rectangle (Sutherland-Hodgman); drops repeated and collinear points.
Poly ClipToRect(const Poly& poly, double x0, double y0, double x1, double y1);
// Removes repeated and collinear vertices.
Poly CleanPolygon(const Poly& poly);

// Small deterministic generator (splitmix64) so content is the same on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t Next();
    double Unit();                    // [0, 1)
    int Range(int lo, int hiExclusive);
    double Range(double lo, double hi);

private:
    uint64_t state;
};

enum class Family {
    Square,
    Brick,
    Hexagonal,
    Triangular,
    Rhombille,
    OctagonSquare,
    Cairo,
    Rings,
    Diamonds,
    Strips,
    MixedRectangles,
    Mosaic,
};
constexpr int FamilyCount = 12;
const char* FamilyName(Family family);
std::vector<Family> AllFamilies();

// One shape shared by every tile of its type: outline around its centroid, unrotated.
struct TileShape {
    std::string Type;
    Poly Vertices;
    int RotationaSymmetry = 1;
};

struct PlacedTile {
    int ShapeIndex = 0;
    P2 Pos;           // centroid of the placed outline
    double Rot = 0;   // degrees, anticlockwise
    bool Locked = false;
    bool Decoration = false; // a sliver no neighbour could take: always locked, never picked
};

// What a finger can pick on a phone: every movable tile is at least this share of its board's
// median tile area and at least this many pixels across at the deepest zoom of a 540 x 960
// screen. Smaller pieces are merged into a neighbour (or kept as locked decoration).
constexpr double MinTileAreaFraction = 0.2;
constexpr double MinTilePixels = 24;
// The game screen's board area on a 540 x 960 screen (the 1080 x 1920 canvas less its top bar,
// bottom margin and sides, at half scale) and the board input's deepest zoom.
constexpr double PhoneBoardAreaWidth = 490, PhoneBoardAreaHeight = 790;
constexpr double PhoneMaxZoom = 1.8;
// Screen pixels per board unit of a board of this size at the deepest zoom.
double PixelsPerUnitAtMaxZoom(double width, double height);
// The smallest width of the polygon's convex hull (the narrowest gap a finger must hit).
double MinWidth(const Poly& poly);
// The median area of the tiling's tiles.
double MedianTileArea(const std::vector<Poly>& outlines);

// A rectangle [0, Width] x [0, Height] covered by tiles.
struct Tiling {
    Family Kind = Family::Square;
    double Width = 0, Height = 0;
    std::vector<TileShape> Shapes;
    std::vector<PlacedTile> Tiles;

    // The tile's outline in board space.
    Poly Outline(const PlacedTile& tile) const;
};

// Clips raw outlines to [0, width] x [0, height] and gives congruent outlines one shared shape each
// (named prefix + number), with each tile's rotation and each shape's symmetry measured from the outlines.
Tiling FinishTiling(Family kind, double width, double height, const std::vector<Poly>& raw, const char* prefix);

// Builds a tiling of about `targetCount` tiles whose height is about `aspect` times its width.
Tiling MakeTiling(Family family, int targetCount, double aspect, Rng& rng);

enum class LockPattern { None, Corners, Border, Stripes, Sparse };
const char* LockPatternName(LockPattern pattern);
// Locks tiles by the pattern; types left with a single tile are locked too (nothing to swap with).
// Guarantees at least one type with two or more movable tiles. With `anchorCorners` the tiles at
// the four corners are locked as well, whatever the pattern.
void ApplyLocks(Tiling& tiling, LockPattern pattern, Rng& rng, bool anchorCorners = false);

} // namespace vantor::content
