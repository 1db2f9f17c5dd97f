#include "lib/save/average_score_table.h"

namespace spectrel::save {

Json AverageScoreTableToTree(const AverageScoreTable& table)
{
    Json tree = Json::object();
    for (const auto& [levelId, data] : table) {
        RecordWriter writer(tree[levelId], Encoding::Json);
        writer.String("LevelId", data.LevelId);
        writer.Int("ScoreCount", data.ScoreCount);
        writer.Int("AverageScore", data.AverageScore);
        writer.DateTime("LastUpdateTime", data.LastUpdateTime);
    }
    return tree;
}

AverageScoreTable AverageScoreTableFromTree(const Json& tree)
{
    if (!tree.is_object()) throw SaveFormatError("the average scores are not an object");
    AverageScoreTable table;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (it->is_null()) continue;
        RecordReader reader(*it);
        scores::AverageScoreData data;
        reader.String("LevelId", data.LevelId);
        reader.Int("ScoreCount", data.ScoreCount);
        reader.Int("AverageScore", data.AverageScore);
        reader.DateTime("LastUpdateTime", data.LastUpdateTime, utils::DateTimeKind::Utc);
        table[it.key()] = std::move(data);
    }
    return table;
}

} // namespace spectrel::save
