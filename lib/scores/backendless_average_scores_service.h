#pragma once
// Averages from the online scores service, cached in memory: fetched when missing or stale,
// the player's results submitted (sampled for levels with many scores).
#include <memory>

#include "engine/scene/component.h"
#include "lib/scores/backendless_client.h"
#include "lib/scores/i_average_scores_service.h"

namespace spectrel::scores {

class BackendlessAverageScoresService : public engine::Component, public IAverageScoresService {
public:
    std::unique_ptr<BackendlessClient> backendlessClient; // created by Init
    save::AverageScoreTable averageLevelScores;           // the cache
    BackendlessConfig backendlessConfig;                  // filled by whoever builds the service

    void Init(const save::AverageScoreTable& averageScores) override;
    // The cached average; -1 when the level is not cached.
    int32_t GetAverageScoreForLevel(const std::string& levelId) override;
    engine::Routine WaitForScoresForLevels(std::vector<std::string> levelIds) override;
    void SubmitScoreForLevel(const std::string& levelId, int32_t score) override;

    // Stale when now is past the record's time plus 1 day (up to 100 scores) or 5 days (more).
    static bool IsStale(const AverageScoreData& record, utils::DateTime now);
};

} // namespace spectrel::scores
