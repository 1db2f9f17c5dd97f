// The default store: one SQLite file in WAL mode. Fetches read an in-memory copy of the totals (and
// their answer fragments) that each commit refreshes, so one server process owns the file: a second
// one is refused at start.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "server/score_store.h"

namespace vantor::scores_server {

namespace {

// Uses the system clock, not a steady one, because the times are stored and must still mean the
// same after a restart.
int64_t NowUnixMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Owns one prepared statement and finalizes it when it goes out of scope, also when a StoreError
// passes through. It has to be destroyed before its connection is closed.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    sqlite3_stmt* get() { return stmt; }

private:
    sqlite3_stmt* stmt = nullptr;
};

// The WAL is copied into the main file once it holds this many pages (2 MiB at SQLite's 4 KiB pages):
// it holds many versions of the same few pages, so a checkpoint copies little, and early ones keep
// it short under a burst of commits.
constexpr int CheckpointPages = 500;
// Past this the writer checkpoints itself: the background checkpoints are not keeping up.
constexpr int WriterCheckpointPages = 2 * CheckpointPages;
// The WAL is trimmed back to this size when it starts over.
constexpr int64_t WalSizeLimit = int64_t(WriterCheckpointPages) * 4096;

class SqliteStore : public IScoreStore {
public:
    SqliteStore(const std::string& path, bool flushEachCommit) : walPath(path + "-wal")
    {
        // SQLite's own locks are per connection and let a second process share the file; that
        // process would serve its stale copy of the totals. The lock is on a file of its own, as
        // closing any other descriptor of the database would drop SQLite's locks.
        const std::string lockPath = path + "-lock";
        ownerLock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (ownerLock < 0) throw StoreError("sqlite: cannot open " + lockPath);
        if (::flock(ownerLock, LOCK_EX | LOCK_NB) != 0) {
            ::close(ownerLock);
            throw StoreError("sqlite: " + path + " is in use by another vantor-scores process");
        }
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            ::close(ownerLock);
            throw StoreError("sqlite: cannot open " + path + ": " + message);
        }
        try {
            Prepare(flushEachCommit);
        } catch (...) {
            // Nothing is left held: a failed start can be retried in the same process.
            upsert.reset();
            sqlite3_close(db);
            ::close(ownerLock);
            throw;
        }
        checkpointer = std::thread([this, path] { RunCheckpoints(path); });
    }

    ~SqliteStore() override
    {
        {
            std::lock_guard lock(checkpointMutex);
            closing = true;
        }
        checkpointWake.notify_one();
        if (checkpointer.joinable()) checkpointer.join();
        upsert.reset();
        sqlite3_close(db); // checkpoints the WAL into the main file
        ::close(ownerLock);
    }

    std::vector<LevelTotals> Fetch(const std::vector<std::string>& levelIds) override
    {
        std::vector<LevelTotals> out;
        std::shared_lock lock(mutex);
        for (const std::string& id : levelIds)
            if (auto it = totals.find(id); it != totals.end()) out.push_back(it->second.totals);
        return out;
    }

    uint64_t AppendFetchJson(const std::vector<std::string_view>& levelIds, std::string& out) override
    {
        bool first = true;
        uint64_t tag = 0;
        std::shared_lock lock(mutex);
        for (std::string_view id : levelIds)
            if (auto it = totals.find(id); it != totals.end()) {
                if (!first) out += ',';
                first = false;
                out += it->second.json;
                tag = FragmentTag(tag, it->second.hash);
            }
        return tag;
    }

    bool FetchesFromMemory() const override { return true; }

    void AnswerOnly(const std::function<bool(std::string_view)>& known) override
    {
        std::unique_lock lock(mutex);
        for (auto it = totals.begin(); it != totals.end();)
            it = known(it->first) ? std::next(it) : totals.erase(it);
    }

    int64_t WalBytes() const override
    {
        struct stat info{};
        return ::stat(walPath.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
    }

    std::vector<LevelTotals> Commit(const std::vector<Submission>& batch) override
    {
        const int64_t now = NowUnixMs();
        std::vector<LevelTotals> out;
        Exec("BEGIN IMMEDIATE");
        try {
            for (const auto& [id, countSum] : AggregateByLevel(batch)) {
                sqlite3_stmt* s = upsert->get();
                sqlite3_reset(s);
                sqlite3_bind_text(s, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(s, 2, countSum.first);
                sqlite3_bind_int64(s, 3, countSum.second);
                sqlite3_bind_int64(s, 4, now);
                sqlite3_bind_int64(s, 5, MaxTotal);
                const int step = sqlite3_step(s);
                if (step == SQLITE_DONE) { // the level is full: left as it was
                    sqlite3_reset(s);
                    continue;
                }
                if (step != SQLITE_ROW) throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
                out.push_back({id, sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)});
                sqlite3_reset(s);
            }
            Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        {
            std::unique_lock lock(mutex);
            for (const LevelTotals& t : out) Keep(t);
        }
        if (walPages >= WriterCheckpointPages) {
            // A background pass still running would make this one a no-op, and at thousands of commits
            // a second the WAL grows by megabytes while that pass flushes: wait for it.
            std::lock_guard pass(checkpointPass);
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            walPages = 0;
        }
        return out;
    }

private:
    // The settings, the table and the totals in memory; throws StoreError.
    void Prepare(bool flushEachCommit)
    {
        sqlite3_busy_timeout(db, 5000);
        // FULL: an acknowledged score survives a power cut. NORMAL (WAL): it survives a crash of the
        // process; only a power cut can lose the last commits.
        Exec("PRAGMA journal_mode=WAL");
        Exec(flushEachCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        // Checkpoints run on their own thread, so no submit waits for the main file to be written;
        // the WAL starts over (trimmed to its limit) at the first commit after one finished.
        Exec("PRAGMA wal_autocheckpoint=0");
        Exec(("PRAGMA journal_size_limit=" + std::to_string(WalSizeLimit)).c_str());
        Exec("CREATE TABLE IF NOT EXISTS level_scores (level_id TEXT PRIMARY KEY, count INTEGER NOT NULL, "
             "sum INTEGER NOT NULL, updated_ms INTEGER NOT NULL)");
        Statement all(db, "SELECT level_id, count, sum, updated_ms FROM level_scores");
        while (sqlite3_step(all.get()) == SQLITE_ROW) {
            LevelTotals t;
            t.LevelId = reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 0));
            t.Count = sqlite3_column_int64(all.get(), 1);
            t.Sum = sqlite3_column_int64(all.get(), 2);
            t.UpdatedUnixMs = sqlite3_column_int64(all.get(), 3);
            Keep(t);
        }
        sqlite3_wal_hook(db, &SqliteStore::OnWalCommit, this);
        upsert = std::make_unique<Statement>(
            db, "INSERT INTO level_scores (level_id, count, sum, updated_ms) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (level_id) DO UPDATE SET count = count + excluded.count, sum = sum + excluded.sum, "
                "updated_ms = excluded.updated_ms "
                "WHERE count <= ?5 - excluded.count AND sum <= ?5 - excluded.sum "
                "RETURNING count, sum, updated_ms");
    }

    struct Entry {
        LevelTotals totals;
        std::string json; // the level's object in a fetch answer
        uint64_t hash = 0; // of `json`
    };

    void Keep(const LevelTotals& t)
    {
        Entry& e = totals[t.LevelId];
        e.totals = t;
        e.json = TotalsJson(t);
        e.hash = TextHash64(e.json);
    }

    // After every commit, on the writer's thread: the WAL's length in pages.
    static int OnWalCommit(void* self, sqlite3*, const char*, int pages)
    {
        auto* store = static_cast<SqliteStore*>(self);
        store->walPages = pages;
        if (pages >= CheckpointPages) store->checkpointWake.notify_one();
        return SQLITE_OK;
    }

    // Copies committed pages from the WAL into the main file in the background; a passive
    // checkpoint never blocks the writer.
    void RunCheckpoints(const std::string& path)
    {
        sqlite3* own = nullptr;
        if (sqlite3_open_v2(path.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close(own);
            return;
        }
        // A connection that has never read the database takes its checkpoint for a no-op.
        sqlite3_exec(own, "SELECT count(*) FROM level_scores", nullptr, nullptr, nullptr);
        std::unique_lock lock(checkpointMutex);
        while (!closing) {
            checkpointWake.wait_for(lock, std::chrono::milliseconds(250));
            lock.unlock();
            {
                std::lock_guard pass(checkpointPass);
                sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            lock.lock();
        }
        sqlite3_close(own);
    }

    void Exec(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            throw StoreError("sqlite: " + text);
        }
    }

    sqlite3* db = nullptr;
    std::unique_ptr<Statement> upsert;
    std::string walPath;
    int ownerLock = -1;
    std::atomic<int> walPages{0};
    std::shared_mutex mutex;
    TextMap<Entry> totals;
    std::thread checkpointer;
    std::mutex checkpointMutex;
    std::mutex checkpointPass; // held through each checkpoint, the writer's own and the background's
    std::condition_variable checkpointWake;
    bool closing = false;
};

} // namespace

std::unique_ptr<IScoreStore> OpenSqliteStore(const std::string& path, bool flushEachCommit)
{
    return std::make_unique<SqliteStore>(path, flushEachCommit);
}

} // namespace vantor::scores_server
