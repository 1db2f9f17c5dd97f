// Both stores through the group committer: a batch is one transaction, totals survive a reopen.
#include "server/score_store.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "server/group_committer.h"
#include "tests/server/postgres_cluster.h"

namespace vantor::scores_server {
namespace {

namespace fs = std::filesystem;

// Many threads submit at once; every answer carries its level's totals after its own commit.
void CountsConcurrentSubmits(IScoreStore& store)
{
    // Atomic because eight threads submit and callbacks may overlap. Both are declared outside the
    // block so that they outlive the committer whose callbacks refer to them.
    std::atomic<int> answered{0}, failed{0};
    {
        GroupCommitter committer(store);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                // 8 threads with 50 submits each make 400. The thread number picks both the level
                // and the score: thread 3 sends 13 to "odd" every time.
                for (int i = 0; i < 50; ++i)
                    committer.Submit({t % 2 ? "odd" : "even", 10 + t}, [&](const SubmitOutcome& outcome) {
                        // The totals handed back must already include this submit, so a count
                        // below 1 is a failure even when the kind is Stored.
                        if (outcome.What != SubmitOutcome::Kind::Stored || outcome.Totals.Count < 1) ++failed;
                        ++answered;
                    });
            });
        for (auto& th : threads) th.join();
        // Stop comes before the counters are read: joining the threads only shows that the submits
        // were made, not that their answers have arrived.
        committer.Stop();
        // One transaction for each submit would give exactly 400, so a smaller number shows that
        // at least one was shared.
        EXPECT_LT(committer.Commits(), 400u) << "concurrent submits share transactions";
    }
    EXPECT_EQ(answered, 400);
    EXPECT_EQ(failed, 0);
    // "none" was never submitted, and Fetch leaves such a level out instead of returning zeros:
    // two rows for three ids.
    auto totals = store.Fetch({"even", "odd", "none"});
    ASSERT_EQ(totals.size(), 2u);
    for (const LevelTotals& t : totals) {
        // Four threads feed each level, 4 * 50 = 200. The sums come to 50 * 52 = 2600 for even and
        // 50 * 56 = 2800 for odd.
        EXPECT_EQ(t.Count, 200);
        // even: threads 0,2,4,6 → scores 10,12,14,16; odd: 11,13,15,17.
        EXPECT_EQ(t.Sum, t.LevelId == "even" ? 50 * (10 + 12 + 14 + 16) : 50 * (11 + 13 + 15 + 17));
        EXPECT_GT(t.UpdatedUnixMs, 0);
    }
}

TEST(ScoreStoreTest, SqliteCountsAndKeepsTotals)
{
    const fs::path folder = fs::temp_directory_path() / ("vantor_store_" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same PID would add old totals to the counts.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string spec = "sqlite:" + (folder / "s.db").string();
    {
        // The block ends the first store before the file is opened again, so the totals below must
        // come from disk.
        auto store = OpenStore(spec);
        CountsConcurrentSubmits(*store);
    }
    auto reopened = OpenStore(spec);
    auto totals = reopened->Fetch({"even"});
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].Count, 200);
    // The store does not create a missing parent folder, and a scheme it does not know is refused
    // with the same exception type.
    EXPECT_THROW(OpenStore("sqlite:" + (folder / "missing" / "s.db").string()), StoreError);
    EXPECT_THROW(OpenStore("mysql://x"), StoreError);
    // A damaged file is refused, and the failed start leaves nothing held: the same message again.
    std::ofstream(folder / "bad.db") << std::string(8192, 'x');
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            OpenSqliteStore((folder / "bad.db").string());
            ADD_FAILURE() << "a damaged file opened";
        } catch (const StoreError& e) {
            // SQLite reports a file without its header as "file is not a database". Had the first
            // attempt kept the file locked, the second would fail with other words.
            EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
        }
    }
    fs::remove_all(folder);
}

// The name keeps the tests of one process apart and the PID keeps processes apart. The caller
// removes the folder at its end.
fs::path FreshFolder(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("vantor_store_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(ScoreStoreTest, SqliteWalStaysBoundedUnderABurstAndSurvivesAKill)
{
    const fs::path folder = FreshFolder("wal");
    const fs::path db = folder / "s.db";
    constexpr int Commits = 4000; // each appends a page or two: 16 MB and more without checkpoints
    // The commits run in a child so that its store can vanish without being closed while this
    // process goes on to inspect the files.
    const pid_t child = ::fork();
    if (child == 0) {
        // The store is never closed: _exit is what a kill leaves behind.
        auto store = OpenSqliteStore(db.string(), false);
        // One score per Commit makes 4000 separate transactions, half of them for each level.
        for (int i = 0; i < Commits; ++i) store->Commit({{i % 2 ? "odd" : "even", 7}});
        // Also keeps the child from returning into the test runner and carrying on with the
        // remaining tests. Status 0 tells the parent that the loop reached its end.
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(db.string() + "-wal")) << "left as a kill leaves it";
    // At one 4 KiB page per commit the log would pass 16 MB, so staying under 9 MiB means its
    // space was reused. The size is taken before the reopen below, which may itself shrink or
    // remove the log.
    EXPECT_LT(fs::file_size(db.string() + "-wal"), 9u * 1024 * 1024);
    auto reopened = OpenSqliteStore(db.string());
    auto totals = reopened->Fetch({"even", "odd"});
    ASSERT_EQ(totals.size(), 2u);
    // Nothing committed may be lost although the store was not closed: 4000 scores of 7 add up to
    // 28000.
    EXPECT_EQ(totals[0].Count + totals[1].Count, Commits);
    EXPECT_EQ(totals[0].Sum + totals[1].Sum, 7 * Commits);
    EXPECT_THROW(OpenSqliteStore(db.string()), StoreError) << "one server process per file";
    // Closes the database before its folder is removed.
    reopened.reset();
    fs::remove_all(folder);
}

// A level whose totals would pass the limit is refused; the others in the same batch are counted,
// and the average of a level near the limit is still right.
void RefusesFullLevelsAlone(IScoreStore& store)
{
    // The caller must have set "full" to count 3 and this sum beforehand, and "fine" must not
    // exist yet.
    const int64_t nearFull = MaxTotal - 10;
    // There is room for 10 more, so each 30 for "full" is refused. Commit returns only the levels
    // it counted, which leaves "fine".
    auto counted = store.Commit({{"full", 30}, {"fine", 30}, {"full", 30}});
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].LevelId, "fine");
    auto full = store.Fetch({"full"});
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].Sum, nearFull);
    // Averages round to the nearest whole number. The extra 1 is right because this sum leaves
    // remainder 2 when divided by 3, as 5 / 3 gives 1 + 1 = 2.
    EXPECT_EQ(full[0].Average(), nearFull / 3 + 1);
    // Under the limit by a score's worth it still counts.
    EXPECT_EQ(store.Commit({{"full", 10}}).size(), 1u);
    {
        // The 10 just stored brought "full" exactly to MaxTotal, so even a score of 1 is now too
        // much.
        GroupCommitter committer(store);
        // Filled by the callbacks, so the values may be read only after Stop.
        SubmitOutcome::Kind kinds[2];
        committer.Submit({"full", 1}, [&](const SubmitOutcome& o) { kinds[0] = o.What; });
        committer.Submit({"fine", 31}, [&](const SubmitOutcome& o) { kinds[1] = o.What; });
        committer.Stop();
        EXPECT_EQ(kinds[0], SubmitOutcome::Kind::Full);
        EXPECT_EQ(kinds[1], SubmitOutcome::Kind::Stored);
    }
    // The 30 from the first batch and the 31 from the committer; the refusals of "full" beside
    // them cost "fine" nothing.
    EXPECT_EQ(store.Fetch({"fine"})[0].Count, 2);
}

TEST(ScoreStoreTest, SqliteRefusesALevelAtItsLimit)
{
    const fs::path folder = FreshFolder("full");
    const fs::path db = folder / "s.db";
    // Creates the table and the row. The temporary store is gone at the end of this statement,
    // which frees the file for the plain SQLite handle.
    OpenSqliteStore(db.string(), false)->Commit({{"full", 1}});
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    // No WHERE is needed, as "full" is the only row in this new file.
    const std::string seed = "UPDATE level_scores SET count = 3, sum = " + std::to_string(MaxTotal - 10);
    EXPECT_EQ(sqlite3_exec(handle, seed.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the store opens the same file again.
    sqlite3_close(handle);
    RefusesFullLevelsAlone(*OpenSqliteStore(db.string(), false));
    fs::remove_all(folder);
}

TEST(ScoreStoreTest, PostgresRefusesALevelAtItsLimit)
{
    PostgresCluster& cluster = PostgresCluster::Shared();
    if (!cluster.Running()) GTEST_SKIP() << "PostgreSQL is not available here: " << cluster.Why();
    auto store = OpenStore(cluster.Uri());
    store->Commit({{"full", 1}});
    PGconn* conn = PQconnectdb(cluster.Uri().c_str());
    // Names the level because the shared cluster may hold rows from other tests. The store stays
    // open during this change, so the checks that follow also need it to take the totals from the
    // database.
    const std::string seed = "UPDATE level_scores SET count = 3, sum = " + std::to_string(MaxTotal - 10) + " WHERE level_id = 'full'";
    PGresult* r = PQexec(conn, seed.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
    RefusesFullLevelsAlone(*store);
}

TEST(ScoreStoreTest, PostgresCountsAcrossTwoStores)
{
    PostgresCluster& cluster = PostgresCluster::Shared();
    if (!cluster.Running()) GTEST_SKIP() << "PostgreSQL is not available here: " << cluster.Why();
    auto store = OpenStore(cluster.Uri());
    // Expects exactly 200 per level, so no other test may write "even" or "odd" to the shared
    // cluster before this one.
    CountsConcurrentSubmits(*store);
    // A second server process on the same database sees and adds to the same totals.
    auto second = OpenStore(cluster.Uri());
    // The first store must see this commit made through the second: 200 + 1 = 201.
    second->Commit({{"even", 30}});
    auto totals = store->Fetch({"even"});
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].Count, 201);
    EXPECT_THROW(OpenStore("postgresql://nobody@127.0.0.1:1/none"), StoreError);
}

} // namespace
} // namespace vantor::scores_server
