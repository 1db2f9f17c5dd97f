/*
 * Merges the outlines of a board's tiles into one mesh and recolours them tile by tile. Build
 * records which run of vertices belongs to each tile, and the colour methods find a tile's
 * vertices through those ranges. Positions are fixed when the mesh is built; afterwards only the
 * colours change.
 */
#include "game/menu/title/title_outline.h"

#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/node.h"
#include "lib/game/board.h"
#include "lib/game/board_tile.h"

namespace vantor::menu {

using engine::Vector3;

TitleOutline* TitleOutline::Build(spectrel::game::Board& board, float width)
{
    engine::Node* holder = engine::Node::Create("TitleOutline");
    holder->SetParent(board.node(), false);
    auto* outline = holder->AddComponent<TitleOutline>();
    outline->mesh = std::make_shared<engine::Mesh>();
    engine::Mesh& mesh = *outline->mesh;
    // The strips are built in world space, where the width is measured, then taken into the holder's.
    const engine::Matrix4x4 toLocal = holder->worldToLocalMatrix();
    std::vector<Vector3> world, strip;
    std::vector<float> along;
    for (spectrel::game::BoardTile* tile : board.BoardTiles()) {
        engine::LineRenderer* line = tile ? tile->LineRenderer : nullptr;
        // Each tile gets a range, even one without a drawable line, so a range's index stays the
        // tile's index in the board's order.
        Range range{mesh.vertexCount(), 0};
        if (line && line->positionCount() >= 2) {
            const engine::Matrix4x4 m = line->node()->localToWorldMatrix();
            world.clear();
            for (const Vector3& p : line->positions) world.push_back(line->useWorldSpace ? p : m.MultiplyPoint3x4(p));
            BuildLineStrip(world, line->loop, width, width, strip, along);
            const int n = int(world.size());
            for (const Vector3& v : strip) mesh.vertices.push_back(toLocal.MultiplyPoint3x4(v));
            const int segments = line->loop ? n : n - 1;
            for (int s = 0; s < segments; ++s) {
                // The strip holds two vertices per point, and each segment joins two pairs with
                // two triangles. In a loop of 4 points the modulo takes the last segment from
                // vertices 6 and 7 back to 0 and 1; an open line stops one segment earlier.
                const int a0 = range.first + s * 2, b0 = range.first + ((s + 1) % n) * 2;
                mesh.triangles.insert(mesh.triangles.end(), {a0, b0, a0 + 1, a0 + 1, b0, b0 + 1});
            }
            range.count = mesh.vertexCount() - range.first;
        }
        outline->ranges.push_back(range);
    }
    if (mesh.vertices.empty()) {
        engine::Node::DestroyImmediate(holder);
        return nullptr;
    }
    // One colour per vertex, as SetTileColor uses the same indices for both. Alpha 0 keeps the
    // outlines invisible until a tile is coloured.
    mesh.colors.assign(mesh.vertices.size(), engine::Color(1, 1, 1, 0));
    outline->renderer = holder->AddComponent<engine::MeshRenderer>();
    outline->renderer->sharedMesh = outline->mesh;
    return outline;
}

void TitleOutline::SetTileColor(int tile, engine::Color color)
{
    if (tile < 0 || tile >= TileCount()) return;
    const Range r = ranges[size_t(tile)];
    for (int i = r.first; i < r.first + r.count; ++i) mesh->colors[size_t(i)] = color;
    engine::Node::MarkChanged();
}

engine::Color TitleOutline::TileColor(int tile) const
{
    // An empty range may start one past the last colour, so it is answered before the lookup.
    // Otherwise the first vertex speaks for the tile, since SetTileColor gives them all the same
    // colour.
    if (tile < 0 || tile >= TileCount() || ranges[size_t(tile)].count == 0) return engine::Color(1, 1, 1, 0);
    return mesh->colors[size_t(ranges[size_t(tile)].first)];
}

} // namespace vantor::menu
