#pragma once
// Builds live boards from definitions: the board object, its parent container, pins, numbering, score.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/singleton_component.h"
#include "lib/data/board_def.h"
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

class BoardFactory : public engine::SingletonComponent<BoardFactory> {
public:
    engine::Node* ShapePrototype = nullptr; // tile template of polygon boards
    engine::Node* PinPrefab = nullptr;      // marker on locked tiles
    engine::Node* TileBindings = nullptr;   // holder of the tilemap binding templates

    // None when the definition or the template is missing. `forcedPalette` may be null.
    Board* Create(const data::BoardDef* boardDef, engine::Node* boardContainer, const data::Palette* forcedPalette);
    Board* Create(const data::TilemapDef* tilemapDef, engine::Node* boardContainer, const data::Palette* forcedPalette);

    // Wraps the board in "<name>_Parent", adds pins, numbers the tiles; none without a Board.
    static Board* PrepareBoard(engine::Node* boardObject, const std::string& boardName, engine::Node* boardContainer,
                               const engine::Node* pinPrefab, bool initTiles);
    // Sets the colours, then refits the colour rectangle to the tiles; null arguments do nothing.
    static void ApplyPalette(Board* board, const data::Palette* palette);
    // Unlocked tiles - 1 per type over the visible tiles; -1 without a board.
    static int32_t CalculatePerfectScore(Board* board);
    // The same over the given tiles.
    static int32_t CalculatePerfectScore(const std::vector<BoardTile*>& tiles);

protected:
    // Builds the missing templates under the factory's own object.
    void OnAwake() override;
};

} // namespace spectrel::game
