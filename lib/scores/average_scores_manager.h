#pragma once
// The front the game asks for average scores; it forwards to the service component found on its
// service object. The offline services live here too: a fixed table shipped with the game and a
// null service.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/singleton_component.h"
#include "lib/scores/i_average_scores_service.h"

namespace engine {
class Node;
}

namespace spectrel::scores {

class AverageScoresManager : public engine::SingletonComponent<AverageScoresManager> {
public:
    engine::Node* AverageScoresServiceObject = nullptr; // carries the service component
    IAverageScoresService* Service = nullptr;           // found at Init

    void Init(const save::AverageScoreTable& averageScores);
    // -1 while no service is in place.
    int32_t GetAverageScoreForLevel(const std::string& levelId);
    engine::Routine WaitForScoresForLevels(std::vector<std::string> levelIds);
    // True when the score went out to a server that will count it.
    bool SubmitScoreForLevel(const std::string& levelId, int32_t score);
};

// Averages from a text asset {"entries":[{"id":"...","score":n}, ...]}; nothing is submitted.
class CachedAverageScoresService : public engine::Component, public IAverageScoresService {
public:
    std::string ScoresJSON;
    std::map<std::string, int32_t> Scores;

    // The argument is ignored; a text that does not parse leaves the table empty.
    void Init(const save::AverageScoreTable& averageScores) override;
    int32_t GetAverageScoreForLevel(const std::string& levelId) override;
    engine::Routine WaitForScoresForLevels(std::vector<std::string> levelIds) override;
    bool SubmitScoreForLevel(const std::string&, int32_t) override { return false; }
};

class NullAverageScoresService : public engine::Component, public IAverageScoresService {
public:
    void Init(const save::AverageScoreTable&) override {}
    int32_t GetAverageScoreForLevel(const std::string&) override { return 0; }
    engine::Routine WaitForScoresForLevels(std::vector<std::string> levelIds) override;
    bool SubmitScoreForLevel(const std::string&, int32_t) override { return false; }
};

} // namespace spectrel::scores
