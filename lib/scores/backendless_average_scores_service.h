#pragma once
// Averages from the online scores service, cached in memory: fetched when missing or stale,
// the player's results submitted (sampled for levels with many scores).
#include <functional>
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
    // How many of the scores the server holds for a level are this player's own (the game counts
    // its submits); a record that counts no other player's score shows no average. Unset: none.
    std::function<int32_t(const std::string& levelId)> OwnScoreCount;

    void Init(const save::AverageScoreTable& averageScores) override;
    // The cached average; -1 when the level is not cached or only this player's scores make it.
    int32_t GetAverageScoreForLevel(const std::string& levelId) override;
    engine::Routine WaitForScoresForLevels(std::vector<std::string> levelIds) override;
    // False when there is no client or the level's many scores are only sampled and this one was not.
    bool SubmitScoreForLevel(const std::string& levelId, int32_t score) override;

    // Stale when now is past the record's time plus 1 day (up to 100 scores) or 5 days (more).
    static bool IsStale(const AverageScoreData& record, utils::DateTime now);
};

} // namespace spectrel::scores
