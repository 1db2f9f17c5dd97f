#include "lib/game/board_voronoi_builder.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include <boost/polygon/voronoi.hpp>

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

    // Boost's sweep works on integers: snap to a grid around the rectangle's centre that spans most of
    // the 32-bit range whatever the board's size. The sweep only tells which sites are neighbours; the
    // cells are cut from the exact input points, so the snapping never moves a border.
    const double cx = double(rect.x) + rect.width * 0.5, cy = double(rect.y) + rect.height * 0.5;
    double maxAbs = 0;
    for (const Vector2& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            maxAbs = std::max({maxAbs, std::fabs(p.x - cx), std::fabs(p.y - cy)});
    maxAbs = std::max({maxAbs, double(rect.width), double(rect.height)});
    const double scale = 1e9 / maxAbs;

    // Distinct points that land on one grid node share a site; their cell is then split between them
    // by their own bisectors. A point equal to an earlier one gets no region.
    thread_local std::vector<boost::polygon::point_data<int>> sites;
    thread_local std::vector<int> firstInput, nextInput; // members of each site, as a list through the inputs
    thread_local std::unordered_map<uint64_t, int> seen;
    sites.clear();
    firstInput.clear();
    nextInput.assign(points.size(), -1);
    seen.clear();
    seen.reserve(points.size() * 2);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector2& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        const int qx = int(std::llround((p.x - cx) * scale));
        const int qy = int(std::llround((p.y - cy) * scale));
        const uint64_t key = (uint64_t(uint32_t(qx)) << 32) | uint32_t(qy);
        const auto [it, isNew] = seen.emplace(key, int(sites.size()));
        if (isNew) {
            sites.emplace_back(qx, qy);
            firstInput.push_back(int(i));
            continue;
        }
        int last = firstInput[size_t(it->second)];
        bool repeat = points[size_t(last)] == p;
        while (!repeat && nextInput[size_t(last)] >= 0) {
            last = nextInput[size_t(last)];
            repeat = points[size_t(last)] == p;
        }
        if (!repeat) nextInput[size_t(last)] = int(i);
    }
    if (sites.empty()) return regions;

    const std::vector<DPoint> box = {{rect.x, rect.y},
                                     {double(rect.x) + rect.width, rect.y},
                                     {double(rect.x) + rect.width, double(rect.y) + rect.height},
                                     {rect.x, double(rect.y) + rect.height}};

    std::vector<DPoint> poly, scratch;
    std::vector<double> side;
    // Keeps the side of the bisector of inputs i and j nearer to i:
    // |x - p|² <= |x - q|²  <=>  (q - p)·x <= (q - p)·(p + q)/2.
    auto clipAgainst = [&](int i, int j) {
        const double px = points[size_t(i)].x, py = points[size_t(i)].y;
        const double qx = points[size_t(j)].x, qy = points[size_t(j)].y;
        const double ax = qx - px, ay = qy - py;
        const double b = ax * (px + qx) * 0.5 + ay * (py + qy) * 0.5;
        side.resize(poly.size());
        bool cuts = false;
        for (size_t k = 0; k < poly.size(); ++k) {
            side[k] = ax * poly[k].x + ay * poly[k].y - b;
            cuts = cuts || !(side[k] <= 0);
        }
        // Most bisectors of a neighbour's neighbours miss the cell: nothing to cut, nothing to copy.
        if (!cuts) return;
        ClipHalfPlane(poly, side, scratch);
        poly.swap(scratch);
    };
    auto emit = [&](int input) {
        if (poly.size() < 3) return;
        auto& out = regions[size_t(input)];
        out.reserve(poly.size());
        for (const DPoint& p : poly) out.emplace_back(float(p.x), float(p.y));
    };
    // One input's cell: the rectangle cut by the other members of its site and by every member of the
    // neighbouring sites.
    auto cutCell = [&](int site, int input, const auto& forEachNeighbourSite) {
        poly = box;
        for (int other = firstInput[size_t(site)]; other >= 0 && poly.size() >= 3; other = nextInput[size_t(other)])
            if (other != input) clipAgainst(input, other);
        forEachNeighbourSite([&](int t) {
            for (int other = firstInput[size_t(t)]; other >= 0 && poly.size() >= 3; other = nextInput[size_t(other)])
                clipAgainst(input, other);
        });
        emit(input);
    };

    if (sites.size() == 1) {
        for (int input = firstInput[0]; input >= 0; input = nextInput[size_t(input)]) cutCell(0, input, [](auto&&) {});
        return regions;
    }

    thread_local boost::polygon::voronoi_diagram<double> diagram;
    thread_local boost::polygon::default_voronoi_builder builder;
    diagram.clear();
    builder.clear();
    boost::polygon::insert(sites.begin(), sites.end(), &builder);
    builder.construct(&diagram);

    // A cell is the rectangle cut by the bisector with each neighbour across one of its edges;
    // that also closes the unbounded cells on the hull.
    for (const auto& cell : diagram.cells()) {
        const auto* start = cell.incident_edge();
        if (!start) continue;
        const int site = int(cell.source_index());
        for (int input = firstInput[size_t(site)]; input >= 0; input = nextInput[size_t(input)])
            cutCell(site, input, [&](const auto& visit) {
                const auto* edge = start;
                do {
                    visit(int(edge->twin()->cell()->source_index()));
                    edge = edge->next();
                } while (edge != start && poly.size() >= 3);
            });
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
                typeid(*comps[0]) == typeid(engine::PolygonCollider2D) && !comps[0]->IsDestroyed() &&
                !comps[0]->IsEnabled() && comps[1].get() == own && typeid(*own) == typeid(BoardTileCollider) &&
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
