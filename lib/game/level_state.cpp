/*
 * Checks a level's saved tile places and prints them for logs. The checks build on each other: two
 * states are compared by shape, a state is compared with the board's solved state, and
 * IsArrangementOf adds the checks on the values themselves.
 */
#include "lib/game/level_state.h"

#include "engine/core/math.h"
#include "lib/game/board.h"
#include "lib/game/board_tile.h"

namespace spectrel::session {

bool LevelState::CheckComplete() const
{
    // [0,2,1] fails at k = 1; a state without any lists counts as complete.
    for (const auto& [type, list] : TileStates)
        for (size_t k = 0; k < list.size(); ++k)
            if (list[k] != int32_t(k)) return false;
    return true;
}

bool LevelState::Validate(const LevelState* a, const LevelState* b)
{
    if (!a || !b) return false;
    for (const auto& [type, list] : a->TileStates) {
        auto it = b->TileStates.find(type);
        if (it == b->TileStates.end() || it->second.size() != list.size()) return false;
    }
    // The loop above finds types missing from b; this one finds types that only b has.
    for (const auto& [type, list] : b->TileStates)
        if (!a->TileStates.contains(type)) return false;
    return true;
}

bool LevelState::Validate(const LevelState* levelState, game::Board* board)
{
    if (!levelState || !board) return false;
    LevelState solved = board->CreateSolvedState();
    return Validate(&solved, levelState);
}

bool LevelState::IsArrangementOf(const LevelState& state, game::Board* board)
{
    if (!board || state.Moves < 0 || !Validate(&state, board)) return false;
    const auto& byType = board->BoardTilesByType();
    for (const auto& [type, list] : state.TileStates) {
        auto tiles = byType.find(type);
        // As many distinct in-range places as tiles make a permutation: [0,0,2] fails at k = 1
        // because place 0 is taken.
        std::vector<bool> seen(list.size(), false);
        for (size_t k = 0; k < list.size(); ++k) {
            const int32_t place = list[k];
            if (place < 0 || size_t(place) >= list.size() || seen[size_t(place)]) return false;
            seen[size_t(place)] = true;
            // With tile 0 locked, [1,0] is refused although it is a permutation.
            if (tiles != byType.end() && k < tiles->second.size() && tiles->second[k]->IsLocked && place != int32_t(k))
                return false;
        }
    }
    return true;
}

std::string LevelState::ToString() const
{
    std::string text = "(";
    for (const auto& [type, list] : TileStates) {
        text += type + "=[";
        for (int32_t v : list) text += std::to_string(v) + ",";
        text += "], ";
    }
    text += "), Moves=" + std::to_string(Moves) + ", TimeRemaining=" + engine::FormatFloat(TimeRemaining);
    return text;
}

} // namespace spectrel::session
