/*
 * Turns a polygon or tilemap definition into a live board. A deserializer first makes the scene
 * object; PrepareBoard then puts it under a named parent, adds pins and leaves its tile colliders
 * off; last come the perfect score, the noise setting and an optional palette. The templates must
 * be in place before a board is asked for: OnAwake fills in the shape and pin templates, while the
 * tilemap bindings have to be assigned from elsewhere. A missing definition or template gives a
 * null board instead of an error.
 */
#include "lib/game/board_factory.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "lib/game/board.h"
#include "lib/game/board_def_serializer.h"
#include "lib/game/board_palette.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/polygon_mesh_2d.h"
#include "lib/game/tile_def_serializer.h"
#include "lib/game/tilemap_def.h"
#include "lib/game/tile_templates.h"
#include "lib/utils/blank_text.h"

namespace spectrel::game {

using engine::Node;

using utils::IsBlank;

void BoardFactory::OnAwake()
{
    // Templates assigned beforehand are kept; only the missing ones are built below.
    if (ShapePrototype && PinPrefab) return;
    // Templates live under an inactive holder: never drawn, never hit, never awake.
    Node* holder = Node::Create("Templates", node());
    holder->SetActive(false);
    if (!ShapePrototype) ShapePrototype = TileTemplates::CreateShapePrototype(holder);
    if (!PinPrefab) PinPrefab = TileTemplates::CreatePinPrefab(holder);
}

Board* BoardFactory::Create(const data::BoardDef* boardDef, Node* boardContainer, const data::Palette* forcedPalette)
{
    if (!boardDef || !ShapePrototype) return nullptr;
    Node* boardObject = BoardDefSerializer::Deserialize(*boardDef, ShapePrototype, true);
    Board* board = PrepareBoard(boardObject, boardDef->name, boardContainer, PinPrefab, true);
    if (!board) return nullptr;
    // Counted over the tiles that were built: a tile naming an unknown shape was left out, and the
    // shuffle never sees it. With one-tile templates the board's own tile list is every tile on it.
    const bool tilesListed = BoardDefSerializer::MakesOneTileEach(ShapePrototype) &&
                             (!PinPrefab || !PinPrefab->GetComponentInChildren<BoardTile>(true));
    board->PerfectScore = tilesListed ? CalculatePerfectScore(board->BoardTiles()) : CalculatePerfectScore(board);
    board->VoronoiNoise = boardDef->VoronoiNoise;
    if (forcedPalette) ApplyPalette(board, forcedPalette);
    return board;
}

Board* BoardFactory::Create(const data::TilemapDef* tilemapDef, Node* boardContainer, const data::Palette* forcedPalette)
{
    if (!tilemapDef || !TileBindings) return nullptr;
    // Deserialize brings the grid to capacity, so it works on a copy of the shared asset.
    data::TilemapDef def = *tilemapDef;
    Node* boardObject = TileDefSerializer::Deserialize(&def, TileBindings);
    // Unlike polygon boards, tilemap boards skip InitTiles here.
    Board* board = PrepareBoard(boardObject, tilemapDef->name, boardContainer, PinPrefab, false);
    if (!board) return nullptr;
    board->PerfectScore = CalculatePerfectScore(board);
    board->VoronoiNoise = tilemapDef->VoronoiNoise;
    if (forcedPalette) ApplyPalette(board, forcedPalette);
    return board;
}

Board* BoardFactory::PrepareBoard(Node* boardObject, const std::string& boardName, Node* boardContainer,
                                  const Node* pinPrefab, bool initTiles)
{
    if (!boardObject) return nullptr;
    // The checks come before the parent is created, so a refused object leaves no empty container
    // behind.
    Board* board = boardObject->GetComponent<Board>();
    if (!board) return nullptr;
    // A blank definition name falls back to the object's own name, so the parent is not called
    // just "_Parent".
    const std::string name = IsBlank(boardName) ? boardObject->name : boardName;
    Node* parent = Node::Create(name + "_Parent");
    boardObject->SetParent(parent, false);
    if (boardContainer) parent->SetParent(boardContainer, false);
    if (pinPrefab) board->CreatePins(pinPrefab);
    board->ParentContainer = parent;
    if (initTiles) board->InitTiles();
    // Tiles cannot be picked up yet: BoardInputManager::AttachBoard switches the colliders on.
    board->EnableBoardTileColliders(false);
    return board;
}

void BoardFactory::ApplyPalette(Board* board, const data::Palette* palette)
{
    if (!board || !palette) return;
    BoardPalette* boardPalette = board->BoardPalette();
    if (!boardPalette) return;
    boardPalette->SetPalette(*palette);
    boardPalette->AutoSetColorRect(); // recolours the tiles too
}

int32_t BoardFactory::CalculatePerfectScore(Board* board)
{
    if (!board) return -1;
    return CalculatePerfectScore(board->node()->GetComponentsInChildren<BoardTile>(true));
}

// Tiles of one type are interchangeable, and n of them can be put in any order with at most n - 1
// swaps. Three unlocked tiles of type A, one locked A and a single B give 2 + 0 = 2.
int32_t BoardFactory::CalculatePerfectScore(const std::vector<BoardTile*>& tiles)
{
    std::unordered_map<std::string, int> unlocked; // the sum does not depend on the order of the types
    for (BoardTile* tile : tiles) {
        if (!tile || tile->IsHidden()) continue;
        // A locked tile still creates the entry for its type, but with a count of 0 that adds
        // nothing to the sum.
        int& count = unlocked.try_emplace(tile->TileType, 0).first->second;
        if (!tile->IsLocked) ++count;
    }
    int32_t sum = 0;
    // Without this test, a type whose visible tiles are all locked would add -1.
    for (const auto& [type, count] : unlocked)
        if (count > 1) sum += count - 1;
    return sum;
}

} // namespace spectrel::game
