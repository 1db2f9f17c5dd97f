#pragma once
// Builds a board from a tilemap definition, placing copies of the binding templates cell by cell.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "lib/data/palette.h"

namespace engine {
class Node;
}

namespace spectrel::data {
struct TilemapDef;
}

namespace spectrel::game {

class Board;
class BoardTile;

class TileDefSerializer {
public:
    // The board object, or none without a definition or binding holder.
    static engine::Node* Deserialize(data::TilemapDef* tileDef, engine::Node* tileBindings);
    // The tile template is not used by tilemap boards.
    static engine::Node* Deserialize(data::TilemapDef* tileDef, engine::Node* tileBindings,
                                     const engine::Node* tilePrototype);
    static data::Palette CreateFallbackPalette();
    // Direct children with a name, by trimmed lower-case name; a later child wins.
    static std::unordered_map<std::string, engine::Node*> BuildBindingsIndex(const engine::Node* tileBindings);
    static int NormalizeQuarterTurns(int steps) { return steps & 3; }
    // Places one binding (a single tile, or a motif of pieces) with its centre on cell (x, -y).
    static void PlaceBinding(Board* board, const engine::Node* binding, int x, int y, float rotationDegrees, int width,
                             int height, int subtileHiddenBitmask);
    static void CreateSolvedColliderContainer(Board* board);
    // Where a piece's centroid sits relative to its binding's origin.
    static engine::Vector2 MeasureVisualCenterOffset(Board* board, const engine::Node* piece);
    static BoardTile* CreateTile(Board* board, const engine::Node* sourceTile, float x, float y, float angleDegrees,
                                 bool forceHidden);
    static void ApplySolvedPose(BoardTile* tile);
    // The four corner cells are locked.
    static bool IsCorner(int x, int y, int width, int height);
    static BoardTile* PrepareTile(engine::Node* tile, const engine::Node* sourceTile, Board* board, bool forceHidden);

    // The pieces of a binding: its direct children that carry a tile.
    static std::vector<const engine::Node*> Pieces(const engine::Node* binding);
};

} // namespace spectrel::game
