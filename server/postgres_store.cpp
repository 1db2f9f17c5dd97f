// The store for several server processes behind a load balancer: PostgreSQL through libpq. Every
// call has a deadline of its own, so a stalled database fails requests instead of holding threads.
#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "server/score_store.h"

namespace vantor::scores_server {

namespace {


struct Result {
    PGresult* r;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(Result&& other) noexcept : r(other.r) { other.r = nullptr; }
    Result(const Result&) = delete;
    ExecStatusType Status() const { return PQresultStatus(r); }
};

PGconn* Connect(const std::string& connection, int timeoutMs)
{
    // Defaults first: values in the connection text win. The server ends a statement that runs
    // too long; the client's own deadline covers a server that does not answer at all.
    const char* keywords[] = {"connect_timeout", "options", "dbname", nullptr};
    const std::string seconds = std::to_string(std::max(1, (timeoutMs + 999) / 1000));
    const std::string options = "-c statement_timeout=" + std::to_string(timeoutMs);
    const char* values[] = {seconds.c_str(), options.c_str(), connection.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message names host and user; the connection text (which may hold a password) is not logged.
        std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw StoreError("postgresql: cannot connect: " + message);
    }
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr); // "already exists, skipping" and the like
    return conn;
}

// Thrown when nothing reached the server: the call may be tried again on a new connection.
struct NotSent : StoreError {
    using StoreError::StoreError;
};

// One statement with its answer, within `timeoutMs`. Throws NotSent or StoreError; after a
// StoreError the connection is not to be used again.
Result Call(PGconn* conn, int timeoutMs, const char* sql, int count = 0, const char* const* params = nullptr)
{
    // An idle connection has nothing to read unless the server is closing it (a restart says so
    // first): such a connection is not used.
    pollfd idle{PQsocket(conn), POLLIN, 0};
    if (PQstatus(conn) == CONNECTION_OK && ::poll(&idle, 1, 0) > 0) {
        PQconsumeInput(conn);
        throw NotSent("postgresql: the server closed the connection");
    }
    if (PQstatus(conn) != CONNECTION_OK || !PQsendQueryParams(conn, sql, count, nullptr, params, nullptr, nullptr, 0))
        throw NotSent(std::string("postgresql: ") + PQerrorMessage(conn));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    PQflush(conn);
    while (PQisBusy(conn)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) throw StoreError("postgresql: no answer within " + std::to_string(timeoutMs) + " ms");
        pollfd waiting{PQsocket(conn), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, int(left));
        if (ready < 0 && errno != EINTR) throw StoreError("postgresql: poll failed");
        if (ready > 0 && !PQconsumeInput(conn)) throw StoreError(std::string("postgresql: ") + PQerrorMessage(conn));
    }
    Result first(PQgetResult(conn));
    while (PGresult* more = PQgetResult(conn)) PQclear(more);
    if (first.Status() != PGRES_COMMAND_OK && first.Status() != PGRES_TUPLES_OK)
        throw StoreError(std::string("postgresql: ") + (first.r ? PQresultErrorMessage(first.r) : PQerrorMessage(conn)));
    return first;
}

// A text[] literal; ids are quoted and their quotes and backslashes escaped.
void AppendArrayItem(std::string& out, const std::string& id)
{
    out += out.size() > 1 ? ",\"" : "\"";
    for (char c : id) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

std::string ArrayLiteral(const std::vector<std::string>& ids)
{
    std::string out = "{";
    for (const std::string& id : ids) AppendArrayItem(out, id);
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

// The whole batch in one statement, so one round trip: rows are locked in level order (two
// servers on one database cannot deadlock), and a level whose totals would pass the limit is left
// as it was and missing from the answer.
constexpr const char* CommitSql =
    "INSERT INTO level_scores (level_id, count, sum, updated) "
    "SELECT level_id, count, sum, now() FROM unnest($1::text[], $2::bigint[], $3::bigint[]) AS b(level_id, count, sum) "
    "ORDER BY level_id "
    "ON CONFLICT (level_id) DO UPDATE SET count = level_scores.count + excluded.count, "
    "sum = level_scores.sum + excluded.sum, updated = now() "
    "WHERE level_scores.count <= $4::bigint - excluded.count AND level_scores.sum <= $4::bigint - excluded.sum "
    "RETURNING level_id, count, sum, (extract(epoch from updated) * 1000)::bigint";

class PostgresStore : public IScoreStore {
public:
    PostgresStore(std::string connectionText, int timeout) : connection(std::move(connectionText)), timeoutMs(timeout)
    {
        writer = Connect(connection, timeoutMs);
        Call(writer, timeoutMs, "CREATE TABLE IF NOT EXISTS level_scores (level_id TEXT PRIMARY KEY, count BIGINT NOT NULL, "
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
        const std::string ids = ArrayLiteral(levelIds);
        const char* params[] = {ids.c_str()};
        // A pooled connection may have broken since it was last used (a database restart): such a
        // call is tried once more on a fresh connection.
        for (int attempt = 0;; ++attempt) {
            PGconn* conn = attempt == 0 ? TakeReader() : Connect(connection, timeoutMs);
            try {
                Result r = Call(conn, timeoutMs,
                                "SELECT level_id, count, sum, (extract(epoch from updated) * 1000)::bigint "
                                "FROM level_scores WHERE level_id = ANY($1::text[])",
                                1, params);
                std::vector<LevelTotals> out;
                for (int i = 0; i < PQntuples(r.r); ++i) out.push_back(Row(r.r, i));
                GiveBack(conn);
                return out;
            } catch (const StoreError& e) {
                const bool broken = dynamic_cast<const NotSent*>(&e) || PQstatus(conn) != CONNECTION_OK;
                PQfinish(conn); // never handed out again
                if (attempt > 0 || !broken) throw;
            }
        }
    }

    std::vector<LevelTotals> Commit(const std::vector<Submission>& batch) override
    {
        std::string ids = "{", counts = "{", sums = "{";
        for (const auto& [id, countSum] : AggregateByLevel(batch)) {
            AppendArrayItem(ids, id);
            if (counts.size() > 1) {
                counts += ',';
                sums += ',';
            }
            counts += std::to_string(countSum.first);
            sums += std::to_string(countSum.second);
        }
        ids += '}';
        counts += '}';
        sums += '}';
        const std::string limit = std::to_string(MaxTotal);
        const char* params[] = {ids.c_str(), counts.c_str(), sums.c_str(), limit.c_str()};
        for (int attempt = 0;; ++attempt) {
            if (PQstatus(writer) != CONNECTION_OK) PQreset(writer);
            try {
                Result r = Call(writer, timeoutMs, CommitSql, 4, params);
                std::vector<LevelTotals> out;
                for (int i = 0; i < PQntuples(r.r); ++i) out.push_back(Row(r.r, i));
                return out;
            } catch (const NotSent&) {
                // Nothing reached the database, so nothing can be counted twice.
                if (attempt > 0) throw;
                PQreset(writer);
            } catch (const StoreError&) {
                // Sent, outcome unknown: not acknowledged, and a fresh connection next time.
                if (PQstatus(writer) == CONNECTION_OK && PQtransactionStatus(writer) == PQTRANS_ACTIVE) PQreset(writer);
                throw;
            }
        }
    }

private:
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
        return Connect(connection, timeoutMs);
    }
    void GiveBack(PGconn* conn)
    {
        std::lock_guard lock(mutex);
        readers.push_back(conn);
    }

    std::string connection;
    int timeoutMs;
    PGconn* writer = nullptr;
    std::mutex mutex;
    std::vector<PGconn*> readers;
};

} // namespace

std::unique_ptr<IScoreStore> OpenPostgresStore(const std::string& connection, int timeoutMs)
{
    return std::make_unique<PostgresStore>(connection, timeoutMs);
}

} // namespace vantor::scores_server
