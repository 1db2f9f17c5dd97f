/*
 * Turns the table of average scores into JSON text and back, with one object per level id. Both
 * directions use the same four member names, so a renamed member must change in both.
 */
#include "lib/save/average_score_table.h"

#include <nlohmann/json.hpp>

namespace spectrel::save {

std::string AverageScoreTableToBytes(const AverageScoreTable& table, bool indented)
{
    RecordWriter writer(Encoding::Json, indented);
    for (const auto& [levelId, data] : table) {
        writer.BeginObject(levelId);
        writer.String("LevelId", std::string_view(data.LevelId));
        writer.Int("ScoreCount", data.ScoreCount);
        writer.Int("AverageScore", data.AverageScore);
        writer.DateTime("LastUpdateTime", data.LastUpdateTime);
        writer.End();
    }
    return writer.Finish();
}

AverageScoreTable AverageScoreTableFromTree(const Json& tree)
{
    if (!tree.is_object()) throw SaveFormatError("the average scores are not an object");
    AverageScoreTable table;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        // Skipping a null entry keeps a default record with zero scores out of the table.
        if (it->is_null()) continue;
        RecordReader reader(*it);
        scores::AverageScoreData data;
        reader.String("LevelId", data.LevelId);
        reader.Int("ScoreCount", data.ScoreCount);
        reader.Int("AverageScore", data.AverageScore);
        reader.DateTime("LastUpdateTime", data.LastUpdateTime, utils::DateTimeKind::Utc);
        // The document's key decides the slot, not the LevelId inside: an entry "a" holding
        // LevelId "b" is stored under "a".
        table[it.key()] = std::move(data);
    }
    return table;
}

} // namespace spectrel::save
