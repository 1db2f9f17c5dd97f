#pragma once
// Where the server keeps, per level, how many scores it counted and their sum.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantor::scores_server {

struct LevelTotals {
    std::string LevelId;
    int64_t Count = 0;
    int64_t Sum = 0;
    int64_t UpdatedUnixMs = 0; // time of the last counted score

    // Sum / Count rounded half up; 0 without scores.
    int64_t Average() const { return Count > 0 ? (Sum + Count / 2) / Count : 0; }
};

struct Submission {
    std::string LevelId;
    int32_t Score = 0;
};

class IScoreStore {
public:
    virtual ~IScoreStore() = default;
    // The totals of the levels that have scores, any order; safe from every thread.
    virtual std::vector<LevelTotals> Fetch(const std::vector<std::string>& levelIds) = 0;
    // Counts the whole batch in one transaction and returns the totals of every level it touched,
    // after the commit. Throws StoreError and stores nothing when the transaction fails.
    // Called from one thread at a time.
    virtual std::vector<LevelTotals> Commit(const std::vector<Submission>& batch) = 0;
};

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "sqlite:PATH" or "postgresql://..." (a libpq connection URI). Throws StoreError.
// `sqliteFlushEachCommit`: every SQLite commit reaches the disk before it is acknowledged (survives a
// power cut); without it a commit survives a crash of the process but not of the machine.
std::unique_ptr<IScoreStore> OpenStore(const std::string& spec, bool sqliteFlushEachCommit = true);
std::unique_ptr<IScoreStore> OpenSqliteStore(const std::string& path, bool flushEachCommit = true);
std::unique_ptr<IScoreStore> OpenPostgresStore(const std::string& connection);

// One entry per level, in level-id order: taking row locks in one order keeps two servers on one
// database from deadlocking.
std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>> AggregateByLevel(const std::vector<Submission>& batch);

} // namespace vantor::scores_server
