#pragma once
// One place of a board: its hit region, the tile that belongs there and the tile that is there now.
#include <memory>

#include "engine/scene/component.h"

namespace engine {
class PolygonCollider2D;
}

namespace spectrel::game {

class BoardTile;

class BoardTileCollider : public engine::Component {
public:
    BoardTile* SolvedBoardTile = nullptr;        // the tile whose solved place this outlines
    BoardTile* CurrentBoardTile = nullptr;       // the tile occupying the place now
    engine::PolygonCollider2D* Collider = nullptr; // found on this object when not set

    // Reverses the point order of the first path and rebuilds the mesh of the tile above.
    void ReversePath();

    // Copies carry no links: they would point into the original's tree.
    std::unique_ptr<engine::Component> Clone() const override;

protected:
    void Awake() override;
};

} // namespace spectrel::game
