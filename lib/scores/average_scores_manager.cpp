/*
 * Forwards score requests to whichever service component Init finds, and implements the services
 * that work without a network. The manager's Init must run before its other calls have an effect;
 * until then lookups give -1, waits end at once and submits return false. The cached service
 * parses its text into a map once per Init and answers from that map.
 */
#include "lib/scores/average_scores_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/json_depth.h"
#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace spectrel::scores {

void AverageScoresManager::Init(const save::AverageScoreTable& averageScores)
{
    Service = AverageScoresServiceObject ? AverageScoresServiceObject->GetComponent<IAverageScoresService>() : nullptr;
    if (!Service) {
        engine::Log::Warning("AverageScoresManager.Init: no average-score service");
        return;
    }
    Service->Init(averageScores);
}

int32_t AverageScoresManager::GetAverageScoreForLevel(const std::string& levelId)
{
    return Service ? Service->GetAverageScoreForLevel(levelId) : -1;
}

// The ids are taken by value so that the coroutine owns them while it is suspended.
engine::Routine AverageScoresManager::WaitForScoresForLevels(std::vector<std::string> levelIds)
{
    if (Service) co_await Service->WaitForScoresForLevels(std::move(levelIds));
}

bool AverageScoresManager::SubmitScoreForLevel(const std::string& levelId, int32_t score)
{
    return Service && Service->SubmitScoreForLevel(levelId, score);
}

void CachedAverageScoresService::Init(const save::AverageScoreTable&)
{
    Scores.clear();
    try {
        // Throws a JSON exception so that too deep a text takes the same path as a malformed one,
        // through the catch below.
        if (engine::JsonNestingDepth(ScoresJSON) > engine::MaxJsonDepth) throw nlohmann::json::other_error::create(501, "nested too deeply", nullptr);
        auto tree = nlohmann::json::parse(ScoresJSON);
        for (const auto& entry : tree.at("entries"))
            // The first of two entries with the same id is kept.
            Scores.emplace(entry.at("id").get<std::string>(), entry.at("score").get<int32_t>());
    } catch (const nlohmann::json::exception& e) {
        // Drops entries added before the failure: if the third entry lacks "score", the first two
        // go too, and the table is empty rather than partial.
        Scores.clear();
        engine::Log::Error(std::string("CachedAverageScoresService.init: unreadable scores table: ") + e.what());
    }
    engine::Log::Info("CachedAverageScoresService.init, #scores=" + std::to_string(Scores.size()));
}

int32_t CachedAverageScoresService::GetAverageScoreForLevel(const std::string& levelId)
{
    auto it = Scores.find(levelId);
    return it != Scores.end() ? it->second : -1;
}

engine::Routine CachedAverageScoresService::WaitForScoresForLevels(std::vector<std::string>)
{
    // Nothing is fetched, so the wait is one frame whatever ids are asked for.
    co_await engine::Wait::NextFrame();
}

engine::Routine NullAverageScoresService::WaitForScoresForLevels(std::vector<std::string>)
{
    co_await engine::Wait::NextFrame();
}

} // namespace spectrel::scores
