#pragma once
// The two records the scores service exchanges: one level's average, and one submitted result.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/utils/date_time.h"

namespace spectrel::scores {

struct AverageScoreData {
    std::string LevelId;
    int32_t ScoreCount = 0;   // how many scores the average rests on
    int32_t AverageScore = 0; // average move count
    // When this client received the record; the zero date-time when a submit answer carried none.
    utils::DateTime LastUpdateTime;
};

struct LevelScore {
    std::string LevelId;
    int32_t Score = 0; // the player's move count

    LevelScore() = default;
    LevelScore(std::string levelId, int32_t score) : LevelId(std::move(levelId)), Score(score) {}
    // Compact, members in this order: {"LevelId":"abc","Score":17}.
    std::string ToJson() const;
};

// Reads an answer body into T; none when the text is not JSON of the expected shape. Member names
// match without regard to letter case; "LastUpdateTime" is optional ISO 8601 and kept as UTC.
template <typename T>
std::optional<T> ParseAnswer(std::string_view text);
template <>
std::optional<AverageScoreData> ParseAnswer<AverageScoreData>(std::string_view text);
template <>
std::optional<std::vector<AverageScoreData>> ParseAnswer<std::vector<AverageScoreData>>(std::string_view text);

} // namespace spectrel::scores
