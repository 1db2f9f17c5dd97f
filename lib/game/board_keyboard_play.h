#pragma once
// Plays the board from the keyboard: the arrow keys move a focus ring over the movable tiles, and
// Enter or Space taps the focused tile, so a pick and a second pick swap two tiles as two taps do.
#include <string>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class LineRenderer;
}

namespace spectrel::game {

class BoardTile;
class BoardInputManager;

class BoardKeyboardPlay : public engine::Component {
public:
    BoardInputManager* Input = nullptr;

    // The focused tile's node name; empty before the first arrow or Enter.
    const std::string& FocusName() const { return focusName; }
    // The tile the focus would move to from `from` in direction `dir` (nullptr: none that way).
    static BoardTile* NextInDirection(const BoardTile* from, engine::Vector2 dir);

protected:
    void Update() override;

private:
    BoardTile* FocusedTile() const;
    void ShowRing(const BoardTile* tile);

    std::string focusName;
    int tapFrames = 0; // frames left of a key's tap (down, then up)
    engine::Vector2 tapAt;
    engine::LineRenderer* ring = nullptr;
};

} // namespace spectrel::game
