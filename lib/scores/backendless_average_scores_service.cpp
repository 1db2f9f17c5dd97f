#include "lib/scores/backendless_average_scores_service.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace spectrel::scores {

void BackendlessAverageScoresService::Init(const save::AverageScoreTable& averageScores)
{
    averageLevelScores = averageScores;
    engine::Log::Info("BackendlessAverageScoresService.init, #scores=" + std::to_string(averageLevelScores.size()));
    backendlessClient = std::make_unique<BackendlessClient>(backendlessConfig);
}

int32_t BackendlessAverageScoresService::GetAverageScoreForLevel(const std::string& levelId)
{
    auto it = averageLevelScores.find(levelId);
    if (it == averageLevelScores.end()) return -1;
    if (OwnScoreCount && it->second.ScoreCount <= OwnScoreCount(levelId)) return -1;
    return it->second.AverageScore;
}

// Up to 100 scores a record stays fresh for one day, from 101 on for five. With 40 scores, a
// record received Monday noon is still fresh at Tuesday noon exactly and stale one tick later.
bool BackendlessAverageScoresService::IsStale(const AverageScoreData& record, utils::DateTime now)
{
    const utils::TimeSpan freshFor = utils::TimeSpan::FromDays(record.ScoreCount <= 100 ? 1 : 5);
    return now.Ticks > (record.LastUpdateTime + freshFor).Ticks;
}

engine::Routine BackendlessAverageScoresService::WaitForScoresForLevels(std::vector<std::string> levelIds)
{
    if (!backendlessClient) co_return;
    const utils::DateTime now = utils::DateTime::UtcNow();
    std::vector<std::string> wanted;
    for (const std::string& id : levelIds) {
        auto it = averageLevelScores.find(id);
        if (it == averageLevelScores.end() || IsStale(it->second, now)) wanted.push_back(id);
    }
    if (wanted.empty()) {
        engine::Log::Info("BackendlessAverageScoresService.have good cached data");
        co_return;
    }
    engine::Log::Info("BackendlessAverageScoresService.don't have good data, so fetching");
    engine::RoutineHandle fetch = StartRoutine(backendlessClient->GetScores(
        std::move(wanted), [this](BackendlessResponse<std::vector<AverageScoreData>> response) {
            // A failed fetch leaves the old records in place: they are still served, and being
            // stale they are asked for again on the next wait.
            if (!response.Data) return;
            for (AverageScoreData& record : *response.Data) {
                // Replaces any time in the answer with the moment of receipt, from which IsStale
                // counts.
                record.LastUpdateTime = utils::DateTime::UtcNow();
                averageLevelScores[record.LevelId] = record;
            }
            engine::Log::Info("BackendlessAverageScoresService.fetched and cached scores");
        }));
    // A plain pointer into the frame: g++ 12 destroys the captures of a lambda in a co_await operand twice.
    const engine::RoutineHandle* running = &fetch;
    // Waits for the fetch to end, whether or not it brought data, so a level can still yield -1
    // afterwards. The handle lives in this coroutine's frame, which keeps the pointer valid while
    // suspended.
    co_await engine::Wait::Until([running] { return !running->IsRunning(); });
}

bool BackendlessAverageScoresService::SubmitScoreForLevel(const std::string& levelId, int32_t score)
{
    if (!backendlessClient) return false;
    auto it = averageLevelScores.find(levelId);
    // Levels with many scores are only sampled: their average hardly moves.
    const bool submit = it == averageLevelScores.end() || it->second.ScoreCount <= 500 || engine::Random::Range(0, 100) <= 2;
    if (!submit) return false;
    StartRoutine(backendlessClient->SubmitScore(LevelScore(levelId, score), [this](BackendlessResponse<AverageScoreData> response) {
        if (!response.Data) return;
        AverageScoreData record = *response.Data;
        // A count of one after our own submit is our score alone: no other player's average to show
        // (kept as a fresh record, so the next level list does not fetch it straight back).
        if (record.ScoreCount <= 1) record.AverageScore = -1;
        averageLevelScores[record.LevelId] = record;
    }));
    return true;
}

} // namespace spectrel::scores
