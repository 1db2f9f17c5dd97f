// The real vantor-scores process over HTTPS on loopback.
#include <atomic>
#include <nlohmann/json.hpp>

#include "engine/scene/node.h"
#include "lib/scores/backendless_client.h"
#include "server/catalogue.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/scores_server_fixture.h"
#include "tests/support/engine_state.h"
#include "tests/support/frame_pump.h"

namespace scoresserver {
namespace {

using Json = nlohmann::json;

size_t CountOfText(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Reads the same archive that Start passes as --content, so the test and the server agree on the
// lowest accepted score. An archive that cannot be loaded records a failure; an unknown level just
// gives -1.
int PerfectScoreOf(const std::string& level)
{
    std::string error;
    auto catalogue = vantor::scores_server::Catalogue::Load(std::string(VANTOR_BIN_DIR) + "/StreamingAssets/gamecontent.zip", error);
    EXPECT_TRUE(catalogue) << error;
    return catalogue && catalogue->PerfectScore(level) ? *catalogue->PerfectScore(level) : -1;
}

// Drives the game's own client against the server. Its routines advance only while frames run, so
// each step starts a routine and then pumps frames until it has finished, for at most ten seconds.
TEST_F(ScoresServerTest, TheGameClientFetchesAndSubmits)
{
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string()));
    const int perfect = PerfectScoreOf("p001_1");
    ASSERT_GT(perfect, 0);

    engine::testing::ResetEngineState();
    // The routines need a component to run on.
    auto* owner = engine::Node::Create("Owner")->AddComponent<engine::Component>();
    spectrel::scores::BackendlessConfig config;
    config.Url = "127.0.0.1:" + std::to_string(server.Port());
    config.CaFile = (CertificateFolder() / "cert.pem").string();
    config.ApplicationKey = AppKey;
    config.AccessKey = AccessKey;
    spectrel::scores::BackendlessClient client(config);

    // Several submits in flight at once, each answered once with the level's average so far.
    int answers = 0;
    std::vector<engine::RoutineHandle> running;
    // The scores add up to 3p + 4. With p = 20 that is 64, an average of 21.33, and the check
    // after the fetch works it out in whole numbers as (60 + 4 + 1) / 3 = 21.
    for (int score : {perfect, perfect + 1, perfect + 3})
        running.push_back(owner->StartRoutine(client.SubmitScore({"p001_1", score},
            [&](spectrel::scores::BackendlessResponse<spectrel::scores::AverageScoreData> r) {
                ++answers;
                EXPECT_TRUE(r.Data);
                if (r.Data) {
                    EXPECT_EQ(r.Data->LevelId, "p001_1");
                }
            })));
    ASSERT_TRUE(engine::testing::RunFramesUntil([&] {
        for (auto& h : running)
            if (h.IsRunning()) return false;
        return true;
    }));
    // Exactly three, so no callback was lost and none came twice.
    EXPECT_EQ(answers, 3);

    std::optional<std::vector<spectrel::scores::AverageScoreData>> fetched;
    int fetches = 0;
    auto fetch = owner->StartRoutine(client.GetScores({"p001_1", "p001_2", "no_such_level"},
        [&](spectrel::scores::BackendlessResponse<std::vector<spectrel::scores::AverageScoreData>> r) {
            ++fetches;
            // The answer is kept for checking after the pump. If it had no data, fetched stays
            // empty and the ASSERT below stops the test before it is read.
            fetched = r.Data;
        }));
    ASSERT_TRUE(engine::testing::RunFramesUntil([&] { return !fetch.IsRunning(); }));
    EXPECT_EQ(fetches, 1);
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->size(), 1u) << "levels without scores and unknown levels are absent";
    EXPECT_EQ((*fetched)[0].ScoreCount, 3);
    // (3p + 4) / 3 rounded half up.
    EXPECT_EQ((*fetched)[0].AverageScore, (3 * perfect + 4 + 1) / 3);
    EXPECT_GT((*fetched)[0].LastUpdateTime.Ticks, 0);

    // A wrong key is an error status: the callback once, without data, and the code in the log.
    engine::Log::SetCapture(true);
    config.AccessKey = "WRONG";
    // The first client was built from the earlier config, so the wrong key needs a client of its
    // own.
    spectrel::scores::BackendlessClient wrong(config);
    int wrongCalls = 0;
    auto refused = owner->StartRoutine(wrong.GetScores({"p001_1"}, [&](auto r) {
        ++wrongCalls;
        EXPECT_FALSE(r.Data);
    }));
    ASSERT_TRUE(engine::testing::RunFramesUntil([&] { return !refused.IsRunning(); }));
    EXPECT_EQ(wrongCalls, 1);
    EXPECT_TRUE(engine::Log::CapturedContains("WebClient: response code 401"));

    // Without the test CA the self-signed certificate is refused; an answer over the size bound is dropped.
    config.AccessKey = AccessKey;
    spectrel::scores::BackendlessConfig untrusted = config;
    // The right key is back in place, so these two clients fail for the certificate and the size,
    // not with a 401.
    untrusted.CaFile.clear();
    spectrel::scores::BackendlessConfig small = config;
    // Even the entry of a single level is longer than 40 bytes.
    small.MaxAnswerBytes = 40;
    for (const auto& c : {untrusted, small}) {
        spectrel::scores::BackendlessClient limited(c);
        int calls = 0;
        auto routine = owner->StartRoutine(limited.GetScores({"p001_1"}, [&](auto r) {
            ++calls;
            EXPECT_FALSE(r.Data);
        }));
        ASSERT_TRUE(engine::testing::RunFramesUntil([&] { return !routine.IsRunning(); }));
        EXPECT_EQ(calls, 1);
    }
    // Searched after both clients have run; the size message belongs to the second.
    EXPECT_TRUE(engine::Log::CapturedContains("the answer is larger than allowed"));
    // Capturing is switched for the whole process, so it is turned off before the next test.
    engine::Log::SetCapture(false);
    engine::testing::ResetEngineState();
}

TEST_F(ScoresServerTest, RefusalsStoreNothing)
{
    // The high rate keeps the limiter from answering 429 in place of the statuses the table
    // expects.
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string(), {"--submit-rate", "1000"}));
    const int perfect = PerfectScoreOf("p001_1");
    // One accepted score gives the level a stored row, so a change to either its count or its sum
    // would show later.
    ASSERT_EQ(Https(server.Port(), "POST", ServicePath("submitscore"), SubmitBody("p001_1", perfect + 2)).status, 200);
    const auto before = SqliteTotals(db, "p001_1");
    ASSERT_EQ(before.first, 1);

    std::string ids = "[";
    // Builds 201 ids, enough for the request to be refused with 400.
    for (int i = 0; i < 201; ++i) ids += std::string(i ? "," : "") + "\"p001_1\"";
    ids += "]";
    std::string encodedIds;
    // Encodes just the four characters of this list that do not belong raw in a query; letters,
    // digits and underscores pass as they are.
    for (char c : ids) encodedIds += c == '"' ? "%22" : c == '[' ? "%5b" : c == ']' ? "%5d" : c == ',' ? "%2c" : std::string(1, c);
    // The rows go through the stages a request can fail at: keys, JSON, score bounds, body size,
    // method, query and path. The application key with an X added shows that a matching prefix is
    // not enough, and a path without the access key is an unknown route, 404, not a wrong key.
    struct Case {
        std::string method, target, body;
        long status;
    } cases[] = {
        {"POST", ServicePath("submitscore", AppKey, "WRONG"), SubmitBody("p001_1", perfect), 401},
        {"POST", ServicePath("submitscore", "WRONG", AccessKey), SubmitBody("p001_1", perfect), 401},
        {"POST", ServicePath("submitscore", std::string(AppKey) + "X", AccessKey), SubmitBody("p001_1", perfect), 401},
        {"POST", ServicePath("submitscore"), "{\"LevelId\":\"p001_1\",", 400},
        {"POST", ServicePath("submitscore"), "{\"LevelId\":\"p001_1\",\"Score\":\"20\"}", 400},
        {"POST", ServicePath("submitscore"), "[1,2]", 400},
        {"POST", ServicePath("submitscore"), SubmitBody("p001_1", perfect - 1), 422},
        {"POST", ServicePath("submitscore"), SubmitBody("p001_1", 100001), 422},
        {"POST", ServicePath("submitscore"), SubmitBody("p001_1", -5), 422},
        {"POST", ServicePath("submitscore"), SubmitBody("nope_9", 50), 422},
        {"POST", ServicePath("submitscore"), "{\"LevelId\":\"p001_1\",\"Score\":" + std::string(17 * 1024, '1') + "}", 413},
        {"GET", ServicePath("submitscore"), "", 405},
        {"GET", ServicePath("fetchscores") + "?level_ids=" + encodedIds, "", 400},
        {"GET", ServicePath("fetchscores") + "?level_ids=%5b%22p001_1", "", 400},
        {"GET", ServicePath("fetchscores") + "?level_ids=%zz", "", 400},
        {"GET", ServicePath("fetchscores"), "", 400},
        {"GET", "/" + std::string(AppKey) + "/services/AverageScoreService/fetchscores", "", 404},
    };
    for (const auto& c : cases) {
        HttpAnswer answer = Https(server.Port(), c.method, c.target, c.body);
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.target.substr(0, 120) << " " << c.body.substr(0, 60);
        // An error answer must not repeat the application key, which is part of most of these
        // request paths.
        EXPECT_EQ(answer.body.find(AppKey), std::string::npos);
    }
    EXPECT_EQ(SqliteTotals(db, "p001_1"), before);
    // A refused unknown level must not have created a row.
    EXPECT_EQ(SqliteTotals(db, "nope_9").first, 0);

    // Each refusal is logged once, and no key ever reaches the log.
    server.Stop();
    // Read after the server has exited, so the log is complete.
    const std::string log = server.Log();
    size_t refusals = 0;
    for (size_t at = log.find("refused "); at != std::string::npos; at = log.find("refused ", at + 1)) ++refusals;
    // The accepted submit at the start adds no refusal, so the count matches the rows exactly.
    EXPECT_EQ(refusals, std::size(cases));
    EXPECT_EQ(log.find(AppKey), std::string::npos);
    EXPECT_EQ(log.find(AccessKey), std::string::npos);
}

TEST_F(ScoresServerTest, OneAddressIsLimitedToItsRate)
{
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string(), {"--submit-rate", "3"}));
    const int perfect = PerfectScoreOf("p001_1");
    int accepted = 0, limited = 0;
    // Requests go one after another from the same address. At three a second a new token comes
    // about every 333 ms, so the upper bound of five allows for two refills, which means the loop
    // is expected to take less than a second.
    for (int i = 0; i < 8; ++i) {
        long status = Https(server.Port(), "POST", ServicePath("submitscore"), SubmitBody("p001_1", perfect)).status;
        // The comparison adds 1 when true and 0 when false.
        accepted += status == 200;
        limited += status == 429;
    }
    EXPECT_GE(accepted, 3);
    EXPECT_LE(accepted, 5) << "a burst of three, then about three a second";
    // No status other than 200 or 429 may occur.
    EXPECT_EQ(accepted + limited, 8);
    // A limited request must leave the stored count alone.
    EXPECT_EQ(SqliteTotals(db, "p001_1").first, accepted);
    // Fetches are not limited.
    EXPECT_EQ(Https(server.Port(), "GET", ServicePath("fetchscores") + "?level_ids=%5b%22p001_1%22%5d").status, 200);
}

TEST_F(ScoresServerTest, TermDrainsConcurrentSubmitsAndCountsEveryAcknowledgedOne)
{
    // All clients share one loopback address, so the limit is turned off to keep it from refusing
    // the burst.
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string(), {"--submit-rate", "0"}));
    EXPECT_EQ(Https(server.Port(), "GET", "/health").body, R"({"status":"ok"})");
    const int perfect = PerfectScoreOf("p001_1");
    // Written by eight client threads while the main thread reads the count to choose when to stop
    // the server.
    std::atomic<int> acknowledged{0};
    std::atomic<long long> acknowledgedSum{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t)
        clients.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Scores vary with thread and step, from perfect to perfect + 31, so the sum can
                // reveal a wrong score that the count alone would miss.
                const int score = perfect + t + i;
                // Only a 200 counts as acknowledged. Once the server is gone Https gives status 0,
                // and the remaining requests pass through without being counted.
                if (Https(server.Port(), "POST", ServicePath("submitscore"), SubmitBody("p001_1", score)).status == 200) {
                    ++acknowledged;
                    acknowledgedSum += score;
                }
            }
        });
    while (acknowledged < 40) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The signal comes after at least 40 of the 200 requests were answered, so that it lands while
    // others are in flight. Exit code 0 means the server shut down in order and was not killed.
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Log();
    // Joined before the totals are compared, since a thread may still be recording an answer it
    // received during the shutdown.
    for (auto& c : clients) c.join();
    EXPECT_FALSE(fs::exists(db.string() + "-wal")) << "closed cleanly: the log is folded into the file";
    const auto totals = SqliteTotals(db, "p001_1");
    // Equality works both ways: an acknowledged score that was not stored makes the total too low,
    // and a stored one that was never acknowledged makes it too high.
    EXPECT_EQ(totals.first, acknowledged.load());
    EXPECT_EQ(totals.second, acknowledgedSum.load());
    EXPECT_NE(server.Log().find("stopped"), std::string::npos);
    // Restarted on the same file, it goes on from the stored totals.
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string()));
    // Port is read again because the restarted server bound a new one.
    Json fetched = Json::parse(Https(server.Port(), "GET", ServicePath("fetchscores") + "?level_ids=%5b%22p001_1%22%5d").body);
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0]["ScoreCount"], acknowledged.load());
}

TEST_F(ScoresServerTest, BatchedSubmitAnswersReachTheirOwnConnections)
{
    // Sixteen keep-alive connections over two network threads, each pipelining submits for a level
    // of its own: the commits mix them, each thread gets its answers in batches, and every answer
    // must come back on its connection with its level and the count its own submits reached, in order.
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string(), {"--submit-rate", "0", "--plain-http", "--threads", "2", "--sqlite-sync", "normal"}));
    const std::vector<std::string> levels = {"p001_1", "p001_2", "p001_3", "p001_4", "p001_5", "p002_1", "p002_2", "p002_3",
                                             "p002_4", "p003_1", "p003_2", "p003_3", "p003_4", "p004_1", "p004_2", "p004_3"};
    constexpr int Submits = 20;
    std::vector<int> fds;
    for (const std::string& level : levels) {
        fds.push_back(RawConnect(server.Port()));
        ASSERT_GE(fds.back(), 0);
        const std::string body = SubmitBody(level, PerfectScoreOf(level));
        std::string burst;
        for (int i = 0; i < Submits; ++i)
            burst += "POST " + ServicePath("submitscore") + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n" + body;
        fds.back() = ::write(fds.back(), burst.data(), burst.size()) == ssize_t(burst.size()) ? fds.back() : -1;
    }
    for (size_t c = 0; c < levels.size(); ++c) {
        ASSERT_GE(fds[c], 0);
        std::string answers;
        for (int waits = 0; waits < 500 && CountOfText(answers, "HTTP/1.1 200 OK") < size_t(Submits); ++waits)
            answers += RawRead(fds[c], 10);
        ::close(fds[c]);
        std::vector<int> counts;
        for (size_t at = answers.find("\r\n\r\n"); at != std::string::npos; at = answers.find("\r\n\r\n", at + 4)) {
            const size_t end = answers.find('}', at);
            ASSERT_NE(end, std::string::npos);
            Json answer = Json::parse(answers.substr(at + 4, end + 1 - (at + 4)));
            EXPECT_EQ(answer["LevelId"], levels[c]);
            counts.push_back(answer["ScoreCount"].get<int>());
        }
        std::vector<int> expected(Submits);
        for (int i = 0; i < Submits; ++i) expected[size_t(i)] = i + 1;
        EXPECT_EQ(counts, expected) << "connection " << c;
    }
}

TEST_F(ScoresServerTest, TwoServersOnOnePostgresCountEveryAcknowledgedSubmit)
{
    auto& cluster = vantor::scores_server::PostgresCluster::Shared();
    if (!cluster.Running()) GTEST_SKIP() << "PostgreSQL is not available here: " << cluster.Why();
    // A local object, so its destructor kills the second server even when an ASSERT leaves the
    // test early.
    ScoresServerProcess other;
    ASSERT_TRUE(server.Start(folder, cluster.Uri(), {"--submit-rate", "0"}));
    ASSERT_TRUE(other.Start(folder, cluster.Uri(), {"--submit-rate", "0"}));
    // The level must have no earlier scores in the shared cluster, because the count is compared
    // with exactly 80.
    const int perfect = PerfectScoreOf("p001_2");
    std::atomic<int> acknowledged{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t)
        clients.emplace_back([&, t] {
            // Odd threads use one server and even threads the other, so each sends 40 updates to
            // the same level.
            const int port = t % 2 ? server.Port() : other.Port();
            for (int i = 0; i < 20; ++i)
                acknowledged += Https(port, "POST", ServicePath("submitscore"), SubmitBody("p001_2", perfect + i)).status == 200;
        });
    for (auto& c : clients) c.join();
    // 4 threads times 20 submits. No server is stopped here, so each one has to be acknowledged.
    EXPECT_EQ(acknowledged, 80);
    for (int port : {server.Port(), other.Port()}) {
        Json fetched = Json::parse(Https(port, "GET", ServicePath("fetchscores") + "?level_ids=%5b%22p001_2%22%5d").body);
        ASSERT_EQ(fetched.size(), 1u);
        EXPECT_EQ(fetched[0]["ScoreCount"], 80) << "both servers read the shared totals";
    }
    EXPECT_EQ(other.Stop(), 0);
}

TEST_F(ScoresServerTest, RefusesToStartWithoutWhatItNeeds)
{
    const std::string bin = std::string(VANTOR_BIN_DIR) + "/vantor-scores";
    const std::string content = std::string(VANTOR_BIN_DIR) + "/StreamingAssets/gamecontent.zip";
    // Runs the binary through the shell and gives its exit code, or -1 when it did not exit
    // normally. Each run overwrites out.txt, so the text must be read before the next call.
    auto run = [&](const std::string& args) {
        int status = std::system(("'" + bin + "' " + args + " > '" + (folder / "out.txt").string() + "' 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(ReadFile(folder / "out.txt").find("--plain-http"), std::string::npos);
    // Exit code 2 stands for arguments or a config file that cannot be used.
    EXPECT_EQ(run("--listen 127.0.0.1:0 --app-key A --access-key B --content '" + content + "'"), 2) << "HTTPS without a certificate";
    EXPECT_EQ(run("--listen nowhere --plain-http --app-key A --access-key B --content '" + content + "'"), 2);
    // The arguments parse here, but the content archive cannot be opened, which gives 1 rather
    // than 2.
    EXPECT_EQ(run("--listen 127.0.0.1:0 --plain-http --app-key A --access-key B --content /nonexistent.zip"), 1);
    // The config file sets what the flags leave out, and a bad line names itself.
    std::ofstream(folder / "bad.conf") << "# comment\nlisten = 127.0.0.1:0\nthreads = lots\n";
    EXPECT_EQ(run("--config '" + (folder / "bad.conf").string() + "'"), 2);
    EXPECT_NE(ReadFile(folder / "out.txt").find("bad.conf:3"), std::string::npos);
}

} // namespace
} // namespace scoresserver
