#pragma once
// One title board's tile outlines as a single mesh with a colour per vertex: the wave that lights the
// board recolours a few hundred vertices a frame instead of rebuilding a line per tile.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class Mesh;
class MeshRenderer;
} // namespace engine

namespace spectrel::game {
class Board;
}

namespace vantor::menu {

class TitleOutline : public engine::Component {
public:
    // Builds the outlines of every tile of `board` as they would be drawn now, `width` world units
    // thick, under a new child of the board. Returns the outline (nullptr without tiles to draw).
    static TitleOutline* Build(spectrel::game::Board& board, float width);

    int TileCount() const { return int(ranges.size()); }
    // The colour of one tile's outline (tiles in the board's order; others are left alone).
    void SetTileColor(int tile, engine::Color color);
    engine::Color TileColor(int tile) const;
    engine::MeshRenderer* Renderer() const { return renderer; }

private:
    struct Range {
        int first = 0, count = 0;
    };
    std::shared_ptr<engine::Mesh> mesh;
    engine::MeshRenderer* renderer = nullptr;
    std::vector<Range> ranges;
};

} // namespace vantor::menu
