#pragma once
// One source of other players' average move counts per level.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "lib/save/average_score_table.h"

namespace spectrel::scores {

class IAverageScoresService {
public:
    virtual ~IAverageScoresService() = default;
    virtual void Init(const save::AverageScoreTable& averageScores) = 0;
    // The average move count, or a value below 0 when none is known.
    virtual int32_t GetAverageScoreForLevel(const std::string& levelId) = 0;
    // Ends when the averages of these levels are as fresh as the service can make them.
    virtual engine::Routine WaitForScoresForLevels(std::vector<std::string> levelIds) = 0;
    // True when the score went out to a server that will count it.
    virtual bool SubmitScoreForLevel(const std::string& levelId, int32_t score) = 0;
};

} // namespace spectrel::scores
