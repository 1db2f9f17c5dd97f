#pragma once
// The cache of average scores, keyed by level id, as stored in the file "scores".
#include <map>
#include <string>

#include "lib/save/record_io.h"
#if __has_include("lib/scores/average_score_data.h")
#include "lib/scores/average_score_data.h"
#else
// Until the scores library lands: the record as the scores service sends it.
#include <cstdint>
#include "lib/utils/date_time.h"
namespace spectrel::scores {
struct AverageScoreData {
    std::string LevelId;
    int32_t ScoreCount = 0;
    int32_t AverageScore = 0;
    utils::DateTime LastUpdateTime;
};
} // namespace spectrel::scores
#endif

namespace spectrel::save {

using AverageScoreTable = std::map<std::string, scores::AverageScoreData>;

std::string AverageScoreTableToBytes(const AverageScoreTable& table, bool indented = false);
// Throws SaveFormatError when the tree does not fit.
AverageScoreTable AverageScoreTableFromTree(const Json& tree);

} // namespace spectrel::save
