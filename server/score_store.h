#pragma once
// Where the server keeps, per level, how many scores it counted and their sum.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantor::scores_server {

struct LevelTotals {
    std::string LevelId;
    int64_t Count = 0;
    int64_t Sum = 0;
    int64_t UpdatedUnixMs = 0; // time of the last counted score

    // Sum / Count rounded half up; 0 without scores. Written so that no step can overflow.
    int64_t Average() const
    {
        if (Count <= 0) return 0;
        const int64_t rest = Sum % Count;
        return Sum / Count + (rest >= Count - rest);
    }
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
    // Counts the whole batch in one transaction and returns the totals of every level it counted,
    // after the commit. A level whose count or sum would pass MaxTotal is left as it was and is
    // absent from the answer; the rest of the batch is counted. Throws StoreError and stores nothing
    // when the transaction fails. Called from one thread at a time.
    virtual std::vector<LevelTotals> Commit(const std::vector<Submission>& batch) = 0;
    // Appends the answer objects of those levels that have scores, comma-separated, to `out`, and
    // returns a version of what it appended (FragmentTag over the objects in order), for the ETag.
    // Throws StoreError. Stores that keep the totals in memory answer from ready-made fragments.
    virtual uint64_t AppendFetchJson(const std::vector<std::string_view>& levelIds, std::string& out);
    // True when a fetch never waits for a database (it may then run on a network thread).
    virtual bool FetchesFromMemory() const { return false; }
    // Such a store then answers only levels that `known` accepts (the database keeps the others), so a
    // fetch needs no other check per level. Called before the first fetch.
    virtual void AnswerOnly(const std::function<bool(std::string_view)>& known) { (void)known; }
    // Bytes in the write-ahead log now, for the metrics; 0 when the store has none.
    virtual int64_t WalBytes() const { return 0; }
};

// {"LevelId":..,"ScoreCount":..,"AverageScore":..,"LastUpdateTime":"...Z"}
std::string TotalsJson(const LevelTotals& totals);

// A 64-bit hash of one answer object, and the version of a list of them (start from 0).
uint64_t TextHash64(std::string_view text);
inline uint64_t FragmentTag(uint64_t tag, uint64_t fragmentHash)
{
    tag = (tag ^ fragmentHash) * 0x9E3779B97F4A7C15ull;
    return tag ^ (tag >> 31);
}

// Lookups by std::string_view without making a string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// Neither a level's count nor its sum may pass this: the average's rounding (Sum + Count / 2 at
// worst) then stays inside 64 bits, and no database turns the sum into a float.
inline constexpr int64_t MaxTotal = INT64_MAX / 2;

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "sqlite:PATH" or "postgresql://..." (a libpq connection URI). Throws StoreError.
// `sqliteFlushEachCommit`: every SQLite commit reaches the disk before it is acknowledged (survives a
// power cut); without it a commit survives a crash of the process but not of the machine.
// `databaseTimeoutMs`: the longest a PostgreSQL connect or statement may take before it fails.
std::unique_ptr<IScoreStore> OpenStore(const std::string& spec, bool sqliteFlushEachCommit = true,
                                       int databaseTimeoutMs = 5000);
std::unique_ptr<IScoreStore> OpenSqliteStore(const std::string& path, bool flushEachCommit = true);
std::unique_ptr<IScoreStore> OpenPostgresStore(const std::string& connection, int timeoutMs = 5000);

// One entry per level, in level-id order: taking row locks in one order keeps two servers on one
// database from deadlocking.
std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>> AggregateByLevel(const std::vector<Submission>& batch);

} // namespace vantor::scores_server
