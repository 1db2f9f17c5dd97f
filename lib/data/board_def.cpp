/*
 * Counts the unlocked tiles of each shape and adds that count minus one where it exceeds one:
 * counts of 4, 1 and 0 give 3.
 */
#include "lib/data/board_def.h"

#include "engine/core/ordered_map.h"

namespace spectrel::data {

int32_t BoardDef::CalculatePerfectScore() const
{
    engine::OrderedMap<std::string, int32_t> unlockedByShape;
    for (const TileDef& tile : Tiles) {
        int32_t& count = unlockedByShape[tile.Shape];
        if (!tile.Locked) ++count;
    }
    int32_t score = 0;
    for (const auto& [shape, n] : unlockedByShape)
        if (n > 1) score += n - 1;
    return score;
}

} // namespace spectrel::data
