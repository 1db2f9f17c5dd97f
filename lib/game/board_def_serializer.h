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

    // The collision layer of every place collider.
    static int ColliderLayer();
};

} // namespace spectrel::game
