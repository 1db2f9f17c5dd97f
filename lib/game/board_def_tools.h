#pragma once
// The definition conversions kept for authoring tools (the runtime uses BoardDefSerializer).
#include <string>

#include "lib/data/board_def.h"

namespace engine {
class Node;
}

namespace spectrel::game {
class Board;
}

namespace spectrel::data {

class BoardDefTools {
public:
    static BoardDef BoardToDef(const engine::Node* boardGameObject);
    static BoardDef BoardToDef(game::Board* board);
    // As BoardDefSerializer::Deserialize, with the older hit-region cut: every tile sampled (hidden
    // ones too), clipped to the board's bounds, one template copy per cell lending its collider.
    static engine::Node* DefToBoard(const BoardDef& boardDef, const engine::Node* tilePrototype, bool useVoronoi);
    // The runtime has no text form of definitions: always "".
    static std::string DefToJson(const BoardDef& boardDef);
    // Always a new empty definition (the file form is BoardDefAsset).
    static BoardDef JsonToDef(const std::string& json);
};

} // namespace spectrel::data
