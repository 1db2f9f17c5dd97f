#include "lib/game/board_voronoi_builder.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/scene/node.h"
#include "lib/game/board.h"
#include "lib/game/board_def_serializer.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"

namespace spectrel::game {

using engine::Rect;
using engine::Vector2;

namespace {

// Whether `component` is a T itself, not a type derived from it.
template <typename T>
bool IsExactly(const engine::Component* component)
{
    return typeid(*component) == typeid(T);
}

struct DPoint {
    double x, y;
};

// Keeps the part of a convex polygon where a·p <= b, written into `out`; d holds a·p - b per corner.
void ClipHalfPlane(const std::vector<DPoint>& poly, const std::vector<double>& d, std::vector<DPoint>& out)
{
    out.clear();
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t next = i + 1 == n ? 0 : i + 1;
        const DPoint& p = poly[i];
        const DPoint& q = poly[next];
        const double dp = d[i];
        const double dq = d[next];
        if (dp <= 0) out.push_back(p);
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
            const double t = dp / (dp - dq);
            out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
    }
}

} // namespace

namespace {

// The coordinate with four decimals, as "%.4f" writes it (halves to even, the sign of tiny negatives
// kept), without going through printf: boards with thousands of tiles make thousands of keys.
void AppendFixed4(std::string& out, float value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e14f) {
        out += engine::FormatFixed(value, 4);
        return;
    }
    const double scaled = std::nearbyint(double(value) * 10000.0); // exact product, rounded half to even
    if (std::signbit(value)) out += '-';
    const long long units = std::llabs(static_cast<long long>(scaled));
    out += std::to_string(units / 10000);
    const long long frac = units % 10000;
    const char digits[5] = {'.', char('0' + frac / 1000), char('0' + frac / 100 % 10), char('0' + frac / 10 % 10),
                            char('0' + frac % 10)};
    out.append(digits, 5);
}

} // namespace

Vector2 BoardVoronoiBuilder::MakeUniquePoint(float x, float y, std::unordered_set<std::string>& usedPoints, int index)
{
    const float x0 = x, y0 = y;
    float cx = x, cy = y;
    for (int i = 0;;) {
        std::string key;
        AppendFixed4(key, cx);
        key += ',';
        AppendFixed4(key, cy);
        if (usedPoints.insert(std::move(key)).second) return {cx, cy};
        const float angle = float(index + i) * 0.7853982f;
        ++i;
        cx = x0 + float(i) * 0.0005f * std::cos(angle);
        cy = y0 + float(i) * 0.0005f * std::sin(angle);
        if (i >= 32) return {cx, cy};
    }
}

std::vector<std::vector<Vector2>> BoardVoronoiBuilder::BuildRegions(const std::vector<Vector2>& points, const Rect& rect)
{
    std::vector<std::vector<Vector2>> regions(points.size());
    if (points.empty() || !(rect.width > 0) || !(rect.height > 0)) return regions;

    // A cell is the rectangle cut by the bisectors with the other sites. Only sites near the cell can
    // cut it, so the sites are bucketed on a grid and searched ring by ring outwards from the cell's
    // own bucket until no unsearched site could reach it (each corner's circle through the site
    // stays inside the searched square or off the grid). Linear on evenly spread sites, as boards are.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    size_t finite = 0;
    for (const Vector2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        minX = std::min(minX, double(p.x));
        maxX = std::max(maxX, double(p.x));
        minY = std::min(minY, double(p.y));
        maxY = std::max(maxY, double(p.y));
        ++finite;
    }
    if (finite == 0) return regions;

    // About one site a bucket; a thin spread gets a row of buckets, not a huge empty grid.
    const double spanX = maxX - minX, spanY = maxY - minY;
    double cell = std::max(std::sqrt(spanX * spanY / double(finite)), std::max(spanX, spanY) / double(finite));
    if (!(cell > 0) || !std::isfinite(cell)) cell = 1;
    const int cols = int(std::min(spanX / cell, double(finite))) + 1;
    const int rows = int(std::min(spanY / cell, double(finite))) + 1;
    const auto bucketOf = [&](double v, double lo, int count) {
        return std::clamp(int((v - lo) / cell), 0, count - 1);
    };

    thread_local std::vector<int> bucketStart, bucketSites, siteBucket;
    bucketStart.assign(size_t(cols) * rows + 1, 0);
    siteBucket.assign(points.size(), -1);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector2& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        siteBucket[i] = bucketOf(p.y, minY, rows) * cols + bucketOf(p.x, minX, cols);
        ++bucketStart[size_t(siteBucket[i]) + 1];
    }
    for (size_t b = 1; b < bucketStart.size(); ++b) bucketStart[b] += bucketStart[b - 1];
    bucketSites.resize(finite);
    {
        thread_local std::vector<int> fill;
        fill.assign(bucketStart.begin(), bucketStart.end() - 1);
        for (size_t i = 0; i < points.size(); ++i)
            if (siteBucket[i] >= 0) bucketSites[size_t(fill[size_t(siteBucket[i])]++)] = int(i);
    }

    const std::vector<DPoint> box = {{rect.x, rect.y},
                                     {double(rect.x) + rect.width, rect.y},
                                     {double(rect.x) + rect.width, double(rect.y) + rect.height},
                                     {rect.x, double(rect.y) + rect.height}};
    // Bucket edges may be off by a rounding step: the search squares are trusted a little less.
    const double slack = cell * 1e-6;
    const double gridX1 = minX + cols * cell, gridY1 = minY + rows * cell;

    std::vector<DPoint> poly, scratch;
    std::vector<double> side;
    double px = 0, py = 0, reach2 = 0; // the site, and the square of twice its farthest corner's distance
    auto updateReach = [&] {
        reach2 = 0;
        for (const DPoint& v : poly) reach2 = std::max(reach2, (v.x - px) * (v.x - px) + (v.y - py) * (v.y - py));
        reach2 *= 4;
    };
    // Keeps the side of the bisector of the site p and q nearer to p:
    // |x - p|² <= |x - q|²  <=>  (q - p)·x <= (q - p)·(p + q)/2.
    auto clipAgainst = [&](const Vector2& q) {
        const double ax = q.x - px, ay = q.y - py;
        if (ax * ax + ay * ay >= reach2) return; // its bisector lies beyond every corner
        const double b = ax * (px + q.x) * 0.5 + ay * (py + q.y) * 0.5;
        side.resize(poly.size());
        bool cuts = false;
        for (size_t k = 0; k < poly.size(); ++k) {
            side[k] = ax * poly[k].x + ay * poly[k].y - b;
            cuts = cuts || !(side[k] <= 0);
        }
        if (!cuts) return;
        ClipHalfPlane(poly, side, scratch);
        poly.swap(scratch);
        updateReach();
    };
    // Whether every site that could still cut the cell has been searched: for each corner, the circle
    // through the site around it keeps inside the searched square, or off the grid on that side.
    auto settled = [&](int bx, int by, int r) {
        const double sx0 = bx - r <= 0 ? -INFINITY : minX + (bx - r) * cell + slack;
        const double sx1 = bx + r >= cols - 1 ? INFINITY : minX + (bx + r + 1) * cell - slack;
        const double sy0 = by - r <= 0 ? -INFINITY : minY + (by - r) * cell + slack;
        const double sy1 = by + r >= rows - 1 ? INFINITY : minY + (by + r + 1) * cell - slack;
        for (const DPoint& v : poly) {
            const double d = std::sqrt((v.x - px) * (v.x - px) + (v.y - py) * (v.y - py));
            const double x0 = std::max(v.x - d, minX - slack), x1 = std::min(v.x + d, gridX1 + slack);
            const double y0 = std::max(v.y - d, minY - slack), y1 = std::min(v.y + d, gridY1 + slack);
            if (x0 > x1 || y0 > y1) continue; // the circle misses the grid
            if (x0 < sx0 || x1 > sx1 || y0 < sy0 || y1 > sy1) return false;
        }
        return true;
    };

    for (size_t i = 0; i < points.size(); ++i) {
        if (siteBucket[i] < 0) continue;
        const Vector2& site = points[i];
        px = site.x;
        py = site.y;
        poly = box;
        updateReach();
        const int bx = siteBucket[i] % cols, by = siteBucket[i] / cols;
        const int lastRing = std::max({bx, cols - 1 - bx, by, rows - 1 - by});
        bool repeat = false;
        auto visitBucket = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= cols || y >= rows) return;
            const size_t b = size_t(y) * cols + x;
            for (int k = bucketStart[b]; k < bucketStart[b + 1] && poly.size() >= 3 && !repeat; ++k) {
                const int j = bucketSites[size_t(k)];
                if (size_t(j) == i) continue;
                if (points[size_t(j)] == site) {
                    repeat = size_t(j) < i; // the first of equal points keeps the cell
                    continue;
                }
                clipAgainst(points[size_t(j)]);
            }
        };
        for (int r = 0; r <= lastRing && poly.size() >= 3 && !repeat; ++r) {
            if (r == 0) {
                visitBucket(bx, by);
            } else {
                for (int x = bx - r; x <= bx + r; ++x) {
                    visitBucket(x, by - r);
                    visitBucket(x, by + r);
                }
                for (int y = by - r + 1; y <= by + r - 1; ++y) {
                    visitBucket(bx - r, y);
                    visitBucket(bx + r, y);
                }
            }
            if (settled(bx, by, r)) break;
        }
        if (repeat || poly.size() < 3) continue;
        auto& out = regions[i];
        out.reserve(poly.size());
        for (const DPoint& p : poly) out.emplace_back(float(p.x), float(p.y));
    }
    return regions;
}

std::vector<Vector2> BoardVoronoiBuilder::CleanRegion(const std::vector<Vector2>& region)
{
    std::vector<Vector2> out;
    if (region.empty()) return out;
    out.reserve(region.size());
    Vector2 previous = region.back();
    for (const Vector2& v : region) {
        if (Vector2::Distance(v, previous) > 0.1f) out.push_back(v);
        previous = v;
    }
    return out;
}

void BoardVoronoiBuilder::Apply(Board* board, float noise)
{
    if (!board || !board->TileContainer) return;
    engine::Node* boardNode = board->node();
    engine::Node* container = boardNode->Find("ColliderContainer");
    if (!container) container = engine::Node::Create("ColliderContainer", boardNode);

    std::vector<BoardTile*> tiles;
    std::vector<Vector2> points;
    std::unordered_set<std::string> used;
    used.reserve(board->BoardTiles().size());
    tiles.reserve(board->BoardTiles().size());
    points.reserve(board->BoardTiles().size());
    // The board's tile list is every active tile under the tile container, in hierarchy order.
    for (BoardTile* tile : board->BoardTiles()) {
        if (!tile || tile->IsHidden()) continue;
        const engine::Vector3 p = tile->node()->position();
        const float r1 = engine::Random::value();
        const float r2 = engine::Random::value();
        const float x = p.x + r1 * noise, y = p.y + r2 * noise;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        points.push_back(MakeUniquePoint(x, y, used, int(points.size())));
        tiles.push_back(tile);
    }
    if (tiles.empty()) return;

    std::vector<engine::PolygonCollider2D*> colliders;
    std::vector<BoardTileCollider*> places;
    container->VisitDepthFirst(true, [&](const engine::Node& n) {
        for (const auto& c : n.Components())
            if (!c->IsDestroyed())
                if (auto* polygon = engine::Node::CastComponent<engine::PolygonCollider2D>(c.get())) colliders.push_back(polygon);
        for (const auto& c : n.Components())
            if (!c->IsDestroyed())
                if (auto* place = engine::Node::CastComponent<BoardTileCollider>(c.get())) places.push_back(place);
        return true;
    });
    if (colliders.empty()) return;
    engine::Bounds box;
    bool first = true, anyEnabled = false;
    for (engine::PolygonCollider2D* c : colliders) {
        anyEnabled = anyEnabled || c->IsEnabled();
        const engine::Bounds b = c->PathBounds();
        if (first) box = b; else box.Encapsulate(b);
        first = false;
    }
    const Rect rect(box.min().x, box.min().y, box.size().x, box.size().y);
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height) ||
        !(rect.width > 0) || !(rect.height > 0))
        return;

    const auto regions = BuildRegions(points, rect);

    // Each place sits at the container's origin with its outline in the container's space: the same
    // world polygon as a world-space path at the origin. A replaced container takes the old one's
    // placement, so its space is the same.
    const engine::Matrix4x4 toContainer = container->worldToLocalMatrix();
    std::vector<std::vector<Vector2>> outlines(tiles.size());
    bool everyTileGetsAPlace = true;
    for (size_t i = 0; i < tiles.size() && i < regions.size(); ++i) {
        if (regions[i].size() > 2) outlines[i] = CleanRegion(regions[i]);
        if (outlines[i].size() <= 2) {
            outlines[i].clear();
            everyTileGetsAPlace = false;
            continue;
        }
        for (Vector2& v : outlines[i]) v = toContainer.MultiplyPoint3x4({v.x, v.y, 0}).xy();
    }

    // A fresh board's container holds exactly one place per tile, in tile order, each a bare object
    // with a switched-off collider and its place: those objects are made over into the new places,
    // which then look just as new ones would, instead of being destroyed and made again.
    bool reuse = everyTileGetsAPlace && !anyEnabled && container->activeInHierarchy() &&
                 container->childCount() == int(tiles.size());
    for (size_t i = 0; reuse && i < tiles.size(); ++i) {
        const engine::Node* n = container->GetChild(int(i));
        const BoardTileCollider* own = tiles[i]->SolvedTileCollider;
        const auto& comps = n->Components();
        reuse = own && own->node() == n && n->activeSelf() && n->childCount() == 0 && comps.size() == 2 &&
                IsExactly<engine::PolygonCollider2D>(comps[0].get()) && !comps[0]->IsDestroyed() &&
                !comps[0]->IsEnabled() && comps[1].get() == own && IsExactly<BoardTileCollider>(own) &&
                own->IsActiveAndEnabled();
    }

    // The old places go; no tile may keep pointing at them.
    for (BoardTileCollider* old : places) {
        if (old->SolvedBoardTile && old->SolvedBoardTile->SolvedTileCollider == old)
            old->SolvedBoardTile->SolvedTileCollider = nullptr;
        if (old->CurrentBoardTile && old->CurrentBoardTile->TileCollider == old) old->CurrentBoardTile->TileCollider = nullptr;
    }
    const int layer = BoardDefSerializer::ColliderLayer();
    std::string placeName;
    auto link = [](BoardTile* tile, BoardTileCollider* collider) {
        collider->SolvedBoardTile = tile;
        collider->CurrentBoardTile = tile;
        tile->SolvedTileCollider = collider;
        tile->LinkCollider(collider);
    };

    if (reuse) {
        for (size_t i = 0; i < tiles.size(); ++i) {
            engine::Node* place = container->GetChild(int(i));
            BoardTile* tile = tiles[i];
            place->name.assign(tile->node()->name).append("_VoronoiCollider");
            place->SetLocalPosition(engine::Vector3::zero());
            place->SetLocalRotation(engine::Quaternion::identity());
            place->SetLocalScale(engine::Vector3::one());
            place->layer = layer;
            auto* polygon = static_cast<engine::PolygonCollider2D*>(place->Components()[0].get());
            auto* collider = static_cast<BoardTileCollider*>(place->Components()[1].get());
            if (polygon->pathCount() != 1) polygon->SetPathCount(1);
            polygon->SetPath(0, std::move(outlines[i]));
            collider->Collider = polygon;
            link(tile, collider);
        }
        return;
    }

    // Every old place goes at once: the container is replaced by an empty one in the same spot, which
    // costs one detach instead of one search of the child list per place.
    {
        const int sibling = container->GetSiblingIndex();
        const engine::Vector3 p = container->localPosition();
        const engine::Quaternion r = container->localRotation();
        const engine::Vector3 sc = container->localScale();
        const bool active = container->activeSelf();
        const int containerLayer = container->layer;
        engine::Node::DestroyImmediate(container);
        container = engine::Node::Create("ColliderContainer", boardNode);
        container->SetLocalPosition(p);
        container->SetLocalRotation(r);
        container->SetLocalScale(sc);
        container->layer = containerLayer;
        container->SetActive(active);
        container->SetSiblingIndex(sibling);
    }

    // New places take the switch of the old ones, so a board built with its hit regions off
    // never enters them into the collision queries.
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (outlines[i].empty()) continue;
        BoardTile* tile = tiles[i];
        placeName.assign(tile->node()->name).append("_VoronoiCollider");
        engine::Node* place = engine::Node::Create(placeName, container);
        place->SetActive(false);
        auto* polygon = place->AddComponent<engine::PolygonCollider2D>();
        polygon->SetEnabled(anyEnabled);
        polygon->SetPath(0, std::move(outlines[i]));
        auto* collider = place->AddComponent<BoardTileCollider>();
        collider->Collider = polygon;
        place->layer = layer;
        place->SetActive(true);
        link(tile, collider);
    }
}

} // namespace spectrel::game
