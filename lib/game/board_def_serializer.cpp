/*
 * Builds a board's scene objects from a definition and reads a board back into one. Deserialize
 * makes one template instance per tile, takes the bounds, moves the colliders into a container of
 * their own, cuts Voronoi cells if asked, colours the tiles and last shifts the board by its
 * bounds. That order matters: the bounds and colliders are worked out while the tiles stand at
 * their defined positions. Serialize goes the other way, from the visible tiles as they currently
 * stand. A template with exactly one tile on its root lets the build use its own tile list instead
 * of searching the tree.
 */
#include "lib/game/board_def_serializer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/game/board.h"
#include "lib/game/board_palette.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/board_voronoi_builder.h"

namespace spectrel::game {

using engine::Node;
using engine::Quaternion;
using engine::Vector3;

int BoardDefSerializer::ColliderLayer() { return engine::Layers::Define("BoardTileCollider"); }

// Inactive children count as well, so a second tile switched off inside the template still gives
// false. Deserialize then falls back to searching the tree for tiles and colliders.
bool BoardDefSerializer::MakesOneTileEach(const Node* tilePrototype)
{
    if (!tilePrototype) return false;
    const std::vector<BoardTile*> tiles = tilePrototype->GetComponentsInChildren<BoardTile>(true);
    return tiles.size() == 1 && tiles[0]->node() == tilePrototype;
}

Node* BoardDefSerializer::Deserialize(const data::BoardDef& boardDef, const Node* tilePrototype, bool useVoronoi)
{
    if (!tilePrototype) return nullptr;
    Node* boardObject = Node::Create(boardDef.Name);
    Board* board = boardObject->AddComponent<Board>();
    Node* tileContainer = Node::Create("TileContainer", boardObject);
    board->TileContainer = tileContainer;
    // Tile positions below are set in world space, so the board must be placed first; moving it
    // afterwards would carry the tiles along.
    boardObject->SetPosition(boardDef.Position);

    // With a one-tile template the tiles made below are the board's whole tile list, in order, all
    // active: nobody need search the tree for them.
    const bool oneTilePerInstance = MakesOneTileEach(tilePrototype);
    std::vector<BoardTile*> built;
    built.reserve(boardDef.Tiles.size());

    std::unordered_map<std::string, const data::ShapeDef*> shapes;
    for (const data::ShapeDef& shape : boardDef.Shapes) shapes[shape.Type] = &shape; // a later one wins

    // Empty until the first tile, so that one always computes its rotation. Comparing bits means 0
    // and -0 count as different, which costs only one more computation. Angles 0, 0, 90, 90, 0
    // make three.
    std::optional<uint32_t> lastRotBits;
    Quaternion lastRotation;
    for (size_t i = 0; i < boardDef.Tiles.size(); ++i) {
        const data::TileDef& tileDef = boardDef.Tiles[i];
        auto found = shapes.find(tileDef.Shape);
        if (found == shapes.end()) {
            engine::Log::Error("BoardDefSerializer.Deserialize: tile " + std::to_string(i) + " of " + boardDef.Name +
                               " names unknown shape " + tileDef.Shape);
            continue;
        }
        const data::ShapeDef& shape = *found->second;
        Node* instance = Node::Instantiate(*tilePrototype);
        instance->SetActive(true);
        BoardTile* tile = instance->GetComponent<BoardTile>();
        if (!tile) {
            // The template has no tile on its root. The instance goes at once, so no stray object
            // is left in the scene.
            Node::DestroyImmediate(instance);
            continue;
        }
        if (auto* collider = instance->GetComponentInChildren<engine::PolygonCollider2D>(true))
            collider->SetPath(0, shape.Vertices);
        instance->name = shape.Type;
        // The board and its container are fresh (no turn, unit scale) and the tile's place is set just
        // below, so keeping its world transform through the move would only cost.
        instance->SetParent(tileContainer, false);

        tile->TileType = shape.Type;
        tile->RebuildFromMesh();

        // Most tiles of a board share their turn (often none): each run of one angle makes it once.
        const uint32_t rotBits = std::bit_cast<uint32_t>(tileDef.Rot);
        if (!lastRotBits || *lastRotBits != rotBits) {
            lastRotation = Quaternion::Euler(0, 0, tileDef.Rot);
            lastRotBits = rotBits;
        }
        const Quaternion q = lastRotation;
        const Vector3 pos(tileDef.Pos.x, tileDef.Pos.y, 0);
        // Current and solved places start equal, so a new board is solved until a state is applied
        // to it.
        tile->CurrentPositionOnBoard = tile->SolvedPositionOnBoard = pos;
        tile->CurrentRotationOnBoard = tile->SolvedRotationOnBoard = q;
        instance->SetPosition(pos);
        instance->SetRotation(q);

        tile->RotationalSymmetry = shape.RotationaSymmetry;
        // The drawn shape and the hit collider get the same offset and so stay lined up, while the
        // tile's root stays at the defined position.
        if (tile->ChildShapeObject) tile->ChildShapeObject->SetLocalPosition(shape.Offset);
        if (tile->TileCollider) tile->TileCollider->node()->SetLocalPosition(shape.Offset);
        tile->IsLocked = tileDef.Locked;
        tile->ParentBoard = board;
        tile->UpdateLine();
        built.push_back(tile);
    }

    if (oneTilePerInstance) {
        // The bounds must be taken before the list is moved away on the next line.
        board->Bounds = Board::CalculateBounds(built, true);
        board->SetBuiltTiles(std::move(built));
    } else {
        board->UpdateBounds();
    }

    Node* colliderContainer = Node::Create("ColliderContainer", boardObject);
    const int layer = ColliderLayer();
    for (BoardTile* tile : board->BoardTiles()) {
        // A fresh tile found its own place when it woke, and its object has not changed since.
        BoardTileCollider* collider = oneTilePerInstance ? tile->TileCollider
                                                         : tile->node()->GetComponentInChildren<BoardTileCollider>(true);
        if (!collider) continue;
        // The collider keeps its world place but leaves the tile, so it marks a fixed place on the
        // board and no longer travels when the tile moves.
        collider->node()->SetParent(colliderContainer, true);
        collider->node()->layer = layer;
        // Two links are made: the solved pair records which tile belongs at this place, and
        // LinkCollider ties the collider to the tile standing there now. They begin as the same
        // tile.
        collider->SolvedBoardTile = tile;
        tile->SolvedTileCollider = collider;
        tile->LinkCollider(collider);
    }

    if (useVoronoi) BoardVoronoiBuilder::Apply(board, boardDef.VoronoiNoise);
    board->EnableBoardTileColliders(false);

    Node* paletteObject = Node::Create("Palette", boardObject);
    BoardPalette* palette = paletteObject->AddComponent<BoardPalette>();
    // Without a palette in the definition the component keeps its own default colours.
    if (boardDef.Palette) {
        palette->Color1 = boardDef.Palette->Color1;
        palette->Color2 = boardDef.Palette->Color2;
        palette->Color3 = boardDef.Palette->Color3;
        palette->Color4 = boardDef.Palette->Color4;
    }
    palette->ColorRect = boardDef.ColorRect;
    if (oneTilePerInstance)
        palette->UpdateColors(board->BoardTiles());
    else
        palette->UpdateColors();

    // This replaces the position set at the start. With that position at zero and bounds centred
    // on (3, 2), the board goes to (-3, -2, 0) and its middle lands on the origin.
    boardObject->SetLocalPosition({-board->Bounds.center.x, -board->Bounds.center.y, 0});
    return boardObject;
}

data::BoardDef BoardDefSerializer::Serialize(const Node* boardGameObject)
{
    // A null object gives an empty definition; an object without a Board gives the same through
    // the other overload.
    if (!boardGameObject) return {};
    return Serialize(boardGameObject->GetComponent<Board>());
}

data::BoardDef BoardDefSerializer::Serialize(Board* board)
{
    data::BoardDef def;
    if (!board) return def;
    Node* boardNode = board->node();
    std::unordered_map<std::string, bool> seenTypes;
    // Inactive tiles are not collected, and hidden ones are skipped, so neither reaches the
    // definition.
    for (BoardTile* tile : boardNode->GetComponentsInChildren<BoardTile>(false)) {
        if (!tile || tile->IsHidden()) continue;
        if (!seenTypes.count(tile->TileType)) {
            data::ShapeDef shape;
            shape.Type = tile->TileType;
            shape.RotationaSymmetry = tile->RotationalSymmetry;
            const engine::PolygonCollider2D* collider = tile->node()->GetComponentInChildren<engine::PolygonCollider2D>(true);
            if (collider) {
                shape.Offset = collider->node()->localPosition();
                shape.Vertices = collider->GetPath(0);
            } else if (tile->ChildShapeObject && tile->MeshRenderer && tile->MeshRenderer->sharedMesh) {
                // A built board keeps its place colliders apart from the tiles (re-cut as Voronoi
                // cells); the fill mesh still holds the authored outline.
                shape.Offset = tile->ChildShapeObject->localPosition();
                for (const Vector3& v : tile->MeshRenderer->sharedMesh->vertices) shape.Vertices.push_back(v.xy());
            }
            // A type is marked seen only once it has an outline. If its first tile yields no
            // vertices, the next tile of that type is tried; the tile itself is written either
            // way.
            if (!shape.Vertices.empty()) {
                seenTypes[tile->TileType] = true;
                def.Shapes.push_back(std::move(shape));
            }
        }
        data::TileDef tileDef;
        tileDef.Shape = tile->TileType;
        // Position and rotation are taken relative to the board, so where the board has been
        // moved, scaled or turned on screen does not enter the definition. They are the current
        // ones: a shuffled board is written shuffled.
        const Vector3 local = boardNode->InverseTransformPoint(tile->node()->position());
        tileDef.Pos = {local.x, local.y};
        const Quaternion relative = Quaternion::Inverse(boardNode->rotation()) * tile->node()->rotation();
        // fmod keeps the sign, so negative angles are lifted by a full turn: -90 is stored as 270.
        float rot = std::fmod(relative.EulerAngles().z, 360.0f);
        if (rot < 0) rot += 360.0f;
        tileDef.Rot = rot;
        tileDef.Locked = tile->IsLocked;
        def.Tiles.push_back(std::move(tileDef));
    }
    def.Name = boardNode->name;
    def.Bounds = board->Bounds;
    def.VoronoiNoise = board->VoronoiNoise;
    // Set even when the board has no palette component, so a written definition carries default
    // colours rather than none.
    def.Palette = data::Palette{};
    def.ColorRect = {};
    if (BoardPalette* palette = board->BoardPalette()) {
        def.Palette = palette->Palette();
        def.ColorRect = palette->ColorRect;
    }
    return def;
}

} // namespace spectrel::game
