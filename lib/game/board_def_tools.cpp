/*
 * Converts between definitions and boards for tools, leaning on BoardDefSerializer for both
 * directions. DefToBoard has the serializer build the board without its own Voronoi cut, then
 * replaces the place colliders with cells cut here. The cut reads world positions against the
 * stored bounds, so the board is moved back to its construction place for that step and recentred
 * after it.
 */
#include "lib/game/board_def_tools.h"

#include <unordered_set>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/scene/node.h"
#include "lib/game/board.h"
#include "lib/game/board_def_serializer.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/board_voronoi_builder.h"

namespace spectrel::data {

using engine::Node;
using engine::Vector2;
using game::Board;
using game::BoardTile;
using game::BoardTileCollider;
using game::BoardVoronoiBuilder;

namespace {

void ApplyToolVoronoi(Board* board, float noise, const Node* tilePrototype)
{
    Node* boardNode = board->node();
    Node* container = boardNode->Find("ColliderContainer");
    if (!container) container = Node::Create("ColliderContainer", boardNode);

    std::vector<BoardTile*> tiles;
    std::vector<Vector2> points;
    for (BoardTile* tile : board->TileContainer->GetComponentsInChildren<BoardTile>(true)) {
        const engine::Vector3 p = tile->node()->position();
        const float r1 = engine::Random::value();
        const float r2 = engine::Random::value();
        // Noise shifts the cell's seed point, not the tile; at noise 0 the seeds are the tile
        // positions themselves.
        points.emplace_back(p.x + r1 * noise, p.y + r2 * noise);
        tiles.push_back(tile);
    }
    const engine::Bounds& b = board->Bounds;
    // Regions are matched to tiles by index below, so points and tiles must be filled in step.
    const auto regions = BoardVoronoiBuilder::BuildRegions(points, engine::Rect(b.min().x, b.min().y, b.size().x, b.size().y));

    for (BoardTileCollider* old : container->GetComponentsInChildren<BoardTileCollider>(true)) {
        // Links to the old colliders are cleared before those are destroyed, or the tiles would
        // keep dangling pointers. A tile already tied to another collider keeps that link.
        if (old->SolvedBoardTile && old->SolvedBoardTile->SolvedTileCollider == old)
            old->SolvedBoardTile->SolvedTileCollider = nullptr;
        if (old->CurrentBoardTile && old->CurrentBoardTile->TileCollider == old) old->CurrentBoardTile->TileCollider = nullptr;
    }
    while (container->childCount() > 0) Node::DestroyImmediate(container->GetChild(container->childCount() - 1));

    // Holds whole template copies for a moment. Only their colliders are moved out to the
    // container; the rest goes when this node is destroyed.
    Node* scratch = Node::Create("VoronoiContainer");
    const int layer = game::BoardDefSerializer::ColliderLayer();
    for (size_t i = 0; i < tiles.size() && i < regions.size(); ++i) {
        Node* instance = Node::Instantiate(*tilePrototype, scratch);
        instance->SetActive(true);
        BoardTileCollider* collider = instance->GetComponentInChildren<BoardTileCollider>(true);
        if (!collider) continue;
        if (!collider->Collider) collider->Collider = collider->node()->GetComponent<engine::PolygonCollider2D>();
        if (collider->Collider) collider->Collider->SetPath(0, BoardVoronoiBuilder::CleanRegion(regions[i]));
        BoardTile* tile = tiles[i];
        collider->SolvedBoardTile = tile;
        collider->CurrentBoardTile = tile;
        tile->SolvedTileCollider = collider;
        tile->LinkCollider(collider);
        collider->node()->layer = layer;
        // This must happen before the scratch node is destroyed, or the collider would go with it.
        // The world place is kept.
        collider->node()->SetParent(container, true);
    }
    Node::DestroyImmediate(scratch);
}

} // namespace

BoardDef BoardDefTools::BoardToDef(const Node* boardGameObject) { return game::BoardDefSerializer::Serialize(boardGameObject); }

BoardDef BoardDefTools::BoardToDef(Board* board) { return game::BoardDefSerializer::Serialize(board); }

Node* BoardDefTools::DefToBoard(const BoardDef& boardDef, const Node* tilePrototype, bool useVoronoi)
{
    Node* boardObject = game::BoardDefSerializer::Deserialize(boardDef, tilePrototype, false);
    if (!boardObject || !useVoronoi) return boardObject;
    Board* board = boardObject->GetComponent<Board>();
    // The cut works in construction space, where the bounds were taken.
    const engine::Vector3 centred = boardObject->localPosition();
    // With the definition's position at zero and bounds centred on (3, 2), a tile defined at (3,
    // 2) stands at (0, 0) after centring; this puts it back at (3, 2), in line with the bounds.
    boardObject->SetPosition(boardDef.Position);
    ApplyToolVoronoi(board, boardDef.VoronoiNoise, tilePrototype);
    boardObject->SetLocalPosition(centred);
    // Deserialize switched off the colliders it made, but these were created since.
    board->EnableBoardTileColliders(false);
    return boardObject;
}

// Both text conversions ignore their argument, so a definition sent through the pair comes back
// empty.
std::string BoardDefTools::DefToJson(const BoardDef&) { return ""; }

BoardDef BoardDefTools::JsonToDef(const std::string&) { return BoardDef{}; }

} // namespace spectrel::data
