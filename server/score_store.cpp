/*
 * Sums a batch per level before it is stored, and picks the store from the prefix of the database
 * setting.
 */
#include "server/score_store.h"

#include <map>

namespace vantor::scores_server {

std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>> AggregateByLevel(const std::vector<Submission>& batch)
{
    std::map<std::string, std::pair<int64_t, int64_t>> byLevel; // count, sum
    for (const Submission& s : batch) {
        // A new level starts at zero for both. Scores A 50, B 20, A 70 give A (2, 120) and B (1,
        // 20).
        auto& [count, sum] = byLevel[s.LevelId];
        ++count;
        sum += s.Score;
    }
    return {byLevel.begin(), byLevel.end()};
}

std::unique_ptr<IScoreStore> OpenStore(const std::string& spec, bool sqliteFlushEachCommit)
{
    // The prefix has 7 characters; an empty path after it is refused below.
    if (spec.rfind("sqlite:", 0) == 0 && spec.size() > 7) return OpenSqliteStore(spec.substr(7), sqliteFlushEachCommit);
    if (spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0) return OpenPostgresStore(spec);
    throw StoreError("--db needs sqlite:PATH or postgresql://...");
}

} // namespace vantor::scores_server
