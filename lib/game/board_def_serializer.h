#pragma once
// Turns a board definition into scene objects (tiles, places, palette) and a board back into one.
#include "lib/data/board_def.h"

namespace engine {
class Node;
}

namespace spectrel::game {

class Board;

class BoardDefSerializer {
public:
    // The board object, centred on its bounds; none without a template. Tiles naming an unknown
    // shape are left out with an error.
    static engine::Node* Deserialize(const data::BoardDef& boardDef, const engine::Node* tilePrototype, bool useVoronoi);
    static data::BoardDef Serialize(const engine::Node* boardGameObject);
    static data::BoardDef Serialize(Board* board);

    // Whether every instance of the template is exactly one tile: one BoardTile in it, on its root.
    static bool MakesOneTileEach(const engine::Node* tilePrototype);

    // The collision layer of every place collider.
    static int ColliderLayer();
};

} // namespace spectrel::game
