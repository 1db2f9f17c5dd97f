/* SQLite by itself committing batches the way vantor-scores does, the anchor of
 * bench/scores_bench.py (which compiles it: cc -O2 sqlite_alone.c -lsqlite3).
 *
 *   sqlite_alone DB full|normal SECONDS LEVEL:COUNT:SUM...
 *
 * Every transaction upserts each given level once with its count and sum (one batch's submits,
 * summed per level as the server sums them), with the server's settings and statement, reading the
 * returned totals. Prints the transactions and the submits committed a second. */
#include <malloc.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void exec_or_die(sqlite3* db, const char* sql)
{
    char* message = NULL;
    if (sqlite3_exec(db, sql, NULL, NULL, &message) != SQLITE_OK) {
        fprintf(stderr, "sqlite_alone: %s: %s\n", sql, message ? message : sqlite3_errmsg(db));
        exit(1);
    }
}

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: sqlite_alone DB full|normal SECONDS LEVEL:COUNT:SUM...\n");
        return 2;
    }
    const int levels = argc - 4;
    char** ids = calloc((size_t)levels, sizeof *ids);
    long long* counts = calloc((size_t)levels, sizeof *counts);
    long long* sums = calloc((size_t)levels, sizeof *sums);
    long long submits = 0;
    for (int i = 0; i < levels; ++i) {
        ids[i] = argv[4 + i];
        char* colon = strchr(ids[i], ':');
        if (!colon || sscanf(colon + 1, "%lld:%lld", &counts[i], &sums[i]) != 2) {
            fprintf(stderr, "sqlite_alone: %s is not LEVEL:COUNT:SUM\n", ids[i]);
            return 2;
        }
        *colon = 0;
        submits += counts[i];
    }
    /* As the server does: glibc would otherwise hand SQLite's page cache back to the kernel (brk) at
     * every transaction, and that, not SQLite, would be the anchor's cost. */
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    sqlite3* db = NULL;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) {
        fprintf(stderr, "sqlite_alone: cannot open %s\n", argv[1]);
        return 1;
    }
    exec_or_die(db, "PRAGMA journal_mode=WAL");
    exec_or_die(db, strcmp(argv[2], "normal") == 0 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
    exec_or_die(db, "PRAGMA journal_size_limit=4096000");
    exec_or_die(db, "CREATE TABLE IF NOT EXISTS level_scores (level_id TEXT PRIMARY KEY, count INTEGER NOT NULL, "
                    "sum INTEGER NOT NULL, updated_ms INTEGER NOT NULL)");
    sqlite3_stmt* upsert = NULL;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO level_scores (level_id, count, sum, updated_ms) VALUES (?1, ?2, ?3, ?4) "
                           "ON CONFLICT (level_id) DO UPDATE SET count = count + excluded.count, sum = sum + excluded.sum, "
                           "updated_ms = excluded.updated_ms "
                           "WHERE count <= ?5 - excluded.count AND sum <= ?5 - excluded.sum "
                           "RETURNING count, sum, updated_ms",
                           -1, &upsert, NULL) != SQLITE_OK) {
        fprintf(stderr, "sqlite_alone: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    const double seconds = atof(argv[3]);
    const double start = now_seconds(), end = start + seconds;
    long long transactions = 0, check = 0;
    while (now_seconds() < end) {
        exec_or_die(db, "BEGIN IMMEDIATE");
        const long long ms = (long long)(now_seconds() * 1000);
        for (int i = 0; i < levels; ++i) {
            sqlite3_reset(upsert);
            sqlite3_bind_text(upsert, 1, ids[i], -1, SQLITE_STATIC);
            sqlite3_bind_int64(upsert, 2, counts[i]);
            sqlite3_bind_int64(upsert, 3, sums[i]);
            sqlite3_bind_int64(upsert, 4, ms);
            sqlite3_bind_int64(upsert, 5, 0x3fffffffffffffffLL);
            if (sqlite3_step(upsert) == SQLITE_ROW) check += sqlite3_column_int64(upsert, 0);
            sqlite3_reset(upsert);
        }
        exec_or_die(db, "COMMIT");
        ++transactions;
    }
    const double took = now_seconds() - start;
    printf("%.1f %.1f %lld\n", (double)transactions / took, (double)(transactions * submits) / took, check);
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    return 0;
}
