// The store for several server processes behind a load balancer: PostgreSQL through libpq.
#include <libpq-fe.h>

#include <mutex>

#include "server/score_store.h"

namespace vantor::scores_server {

namespace {

// Frees the libpq result at the end of the scope, also when an exception is thrown. Keep it as a
// local and do not copy it: both copies would clear the same result.
struct Result {
    PGresult* r;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    ExecStatusType Status() const { return PQresultStatus(r); }
};

// Returns an open connection that the caller must finish, or throws StoreError.
PGconn* Connect(const std::string& connection)
{
    PGconn* conn = PQconnectdb(connection.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message names host and user; the connection text (which may hold a password) is not logged.
        std::string message = PQerrorMessage(conn);
        // libpq returns an object even for a failed connection, and it must be freed. The message
        // was copied first because it belongs to that object.
        PQfinish(conn);
        throw StoreError("postgresql: cannot connect: " + message);
    }
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr); // "already exists, skipping" and the like
    return conn;
}

// For statements without parameters whose rows do not matter; any other status becomes a
// StoreError.
void Exec(PGconn* conn, const char* sql)
{
    Result r(PQexec(conn, sql));
    if (r.Status() != PGRES_COMMAND_OK && r.Status() != PGRES_TUPLES_OK)
        throw StoreError(std::string("postgresql: ") + PQerrorMessage(conn));
}

// A text[] literal; ids are quoted and their quotes and backslashes escaped.
std::string ArrayLiteral(const std::vector<std::string>& ids)
{
    std::string out = "{";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ",";
        out += '"';
        for (char c : ids[i]) {
            // An id a"b gives {"a\"b"}, so a quote or comma inside an id cannot split the array.
            // An empty list gives {}, which matches no row.
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// Reads columns by position, so both queries below must keep the order id, count, sum,
// milliseconds, and ask for text results.
LevelTotals Row(PGresult* r, int row)
{
    LevelTotals t;
    t.LevelId = PQgetvalue(r, row, 0);
    t.Count = std::stoll(PQgetvalue(r, row, 1));
    t.Sum = std::stoll(PQgetvalue(r, row, 2));
    t.UpdatedUnixMs = std::stoll(PQgetvalue(r, row, 3));
    return t;
}

// A libpq connection serves one thread at a time. Commit, called from one thread at a time,
// therefore has its own, while concurrent fetches each borrow one from a pool guarded by the
// mutex.
class PostgresStore : public IScoreStore {
public:
    explicit PostgresStore(std::string connectionText) : connection(std::move(connectionText))
    {
        writer = Connect(connection);
        Exec(writer, "CREATE TABLE IF NOT EXISTS level_scores (level_id TEXT PRIMARY KEY, count BIGINT NOT NULL, "
                     "sum BIGINT NOT NULL, updated TIMESTAMPTZ NOT NULL)");
    }

    ~PostgresStore() override
    {
        // No fetch may still be running: a borrowed connection is not in the list and would not be
        // closed here.
        PQfinish(writer);
        for (PGconn* c : readers) PQfinish(c);
    }

    std::vector<LevelTotals> Fetch(const std::vector<std::string>& levelIds) override
    {
        PGconn* conn = TakeReader();
        // The whole list travels as one parameter, so the statement is the same for any number of
        // ids.
        const std::string ids = ArrayLiteral(levelIds);
        const char* params[] = {ids.c_str()};
        Result r(PQexecParams(conn,
                              "SELECT level_id, count, sum, (extract(epoch from updated) * 1000)::bigint "
                              "FROM level_scores WHERE level_id = ANY($1::text[])",
                              1, nullptr, params, nullptr, nullptr, 0));
        if (r.Status() != PGRES_TUPLES_OK) {
            std::string message = PQerrorMessage(conn);
            PQfinish(conn); // a broken connection is not handed out again
            throw StoreError("postgresql: " + message);
        }
        std::vector<LevelTotals> out;
        for (int i = 0; i < PQntuples(r.r); ++i) out.push_back(Row(r.r, i));
        GiveBack(conn);
        return out;
    }

    std::vector<LevelTotals> Commit(const std::vector<Submission>& batch) override
    {
        // A lost connection shows only after a command has failed on it. The batch that meets the
        // loss fails, and the next one reconnects here; if that fails too, BEGIN throws.
        if (PQstatus(writer) != CONNECTION_OK) PQreset(writer);
        std::vector<LevelTotals> out;
        Exec(writer, "BEGIN");
        try {
            for (const auto& [id, countSum] : AggregateByLevel(batch)) {
                // Named variables because params holds only pointers, which must stay valid during
                // the call.
                const std::string count = std::to_string(countSum.first), sum = std::to_string(countSum.second);
                const char* params[] = {id.c_str(), count.c_str(), sum.c_str()};
                // Adds to the row or creates it, and returns the new totals in the same step. A
                // row with count 10 and sum 500 that gets 2 scores totalling 70 returns 12 and
                // 570. PostgreSQL's now() is the start of the transaction, so all levels of a
                // batch get the same time.
                Result r(PQexecParams(writer,
                                      "INSERT INTO level_scores (level_id, count, sum, updated) VALUES ($1, $2, $3, now()) "
                                      "ON CONFLICT (level_id) DO UPDATE SET count = level_scores.count + excluded.count, "
                                      "sum = level_scores.sum + excluded.sum, updated = now() "
                                      "RETURNING level_id, count, sum, (extract(epoch from updated) * 1000)::bigint",
                                      3, nullptr, params, nullptr, nullptr, 0));
                if (r.Status() != PGRES_TUPLES_OK || PQntuples(r.r) != 1)
                    throw StoreError(std::string("postgresql: ") + PQerrorMessage(writer));
                // Collected before the commit, but handed out only if COMMIT succeeds.
                out.push_back(Row(r.r, 0));
            }
            Exec(writer, "COMMIT");
        } catch (...) {
            // Ends the failed transaction so that the next BEGIN starts afresh. Its own result
            // does not matter, as the first error is thrown on.
            Result ignored(PQexec(writer, "ROLLBACK"));
            throw;
        }
        return out;
    }

private:
    // The pool starts empty and grows only when no idle connection is left, so its size follows
    // the highest number of fetches running at once.
    PGconn* TakeReader()
    {
        {
            std::lock_guard lock(mutex);
            if (!readers.empty()) {
                PGconn* c = readers.back();
                readers.pop_back();
                return c;
            }
        }
        // Connecting happens outside the lock, so a slow connection does not hold up other
        // fetches.
        return Connect(connection);
    }
    void GiveBack(PGconn* conn)
    {
        std::lock_guard lock(mutex);
        readers.push_back(conn);
    }

    std::string connection;
    PGconn* writer = nullptr;
    std::mutex mutex;
    std::vector<PGconn*> readers;
};

} // namespace

std::unique_ptr<IScoreStore> OpenPostgresStore(const std::string& connection)
{
    return std::make_unique<PostgresStore>(connection);
}

} // namespace vantor::scores_server
