#pragma once
// The saved state of a level in progress: for each movable tile type, where each of its tiles is now.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ordered_map.h"

namespace spectrel::game {
class Board;
}

namespace spectrel::session {

struct LevelState {
    // Element k is the place index of the type's k-th tile (the tile whose solved index is k).
    engine::OrderedMap<std::string, std::vector<int32_t>> TileStates;
    int32_t Moves = 0;
    float TimeRemaining = 0; // seconds left in timed modes

    // Every list is the identity 0, 1, 2, ...
    bool CheckComplete() const;
    // Both present, with the same types and the same list lengths; values are not checked.
    static bool Validate(const LevelState* a, const LevelState* b);
    // The state fits the board's tile types and counts.
    static bool Validate(const LevelState* levelState, game::Board* board);
    // A real arrangement of the board: its types, each list a permutation of the type's places,
    // locked tiles at home and a move count not below 0.
    static bool IsArrangementOf(const LevelState& state, game::Board* board);
    // "(A=[1,0,], ), Moves=3, TimeRemaining=0"
    std::string ToString() const;

    bool operator==(const LevelState&) const = default;
};

} // namespace spectrel::session
