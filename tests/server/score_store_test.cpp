// Both stores through the group committer: a batch is one transaction, totals survive a reopen.
#include "server/score_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "server/group_committer.h"
#include "tests/server/postgres_cluster.h"

namespace vantor::scores_server {
namespace {

namespace fs = std::filesystem;

// Many threads submit at once; every answer carries its level's totals after its own commit.
void CountsConcurrentSubmits(IScoreStore& store)
{
    std::atomic<int> answered{0}, failed{0};
    {
        GroupCommitter committer(store);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 50; ++i)
                    committer.Submit({t % 2 ? "odd" : "even", 10 + t}, [&](const SubmitOutcome& outcome) {
                        if (outcome.What != SubmitOutcome::Kind::Stored || outcome.Totals.Count < 1) ++failed;
                        ++answered;
                    });
            });
        for (auto& th : threads) th.join();
        committer.Stop();
        EXPECT_LT(committer.Commits(), 400u) << "concurrent submits share transactions";
    }
    EXPECT_EQ(answered, 400);
    EXPECT_EQ(failed, 0);
    auto totals = store.Fetch({"even", "odd", "none"});
    ASSERT_EQ(totals.size(), 2u);
    for (const LevelTotals& t : totals) {
        EXPECT_EQ(t.Count, 200);
        // even: threads 0,2,4,6 → scores 10,12,14,16; odd: 11,13,15,17.
        EXPECT_EQ(t.Sum, t.LevelId == "even" ? 50 * (10 + 12 + 14 + 16) : 50 * (11 + 13 + 15 + 17));
        EXPECT_GT(t.UpdatedUnixMs, 0);
    }
}

TEST(ScoreStoreTest, SqliteCountsAndKeepsTotals)
{
    const fs::path folder = fs::temp_directory_path() / ("vantor_store_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string spec = "sqlite:" + (folder / "s.db").string();
    {
        auto store = OpenStore(spec);
        CountsConcurrentSubmits(*store);
    }
    auto reopened = OpenStore(spec);
    auto totals = reopened->Fetch({"even"});
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].Count, 200);
    EXPECT_THROW(OpenStore("sqlite:" + (folder / "missing" / "s.db").string()), StoreError);
    EXPECT_THROW(OpenStore("mysql://x"), StoreError);
    fs::remove_all(folder);
}

TEST(ScoreStoreTest, PostgresCountsAcrossTwoStores)
{
    PostgresCluster& cluster = PostgresCluster::Shared();
    if (!cluster.Running()) GTEST_SKIP() << "PostgreSQL is not available here: " << cluster.Why();
    auto store = OpenStore(cluster.Uri());
    CountsConcurrentSubmits(*store);
    // A second server process on the same database sees and adds to the same totals.
    auto second = OpenStore(cluster.Uri());
    second->Commit({{"even", 30}});
    auto totals = store->Fetch({"even"});
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].Count, 201);
    EXPECT_THROW(OpenStore("postgresql://nobody@127.0.0.1:1/none"), StoreError);
}

} // namespace
} // namespace vantor::scores_server
