/*
 * Checks how average scores are fetched, cached and submitted, and how the settings pick a source
 * for them. The fixture tests share one component, a clock pinned to a fixed moment and captured
 * log output. They count requests right after a routine starts, before a frame is stepped, because
 * a refused connection soon leaves the in-flight count. The tests without the fixture cover the
 * choice of source, the parsing of the host and the answers of the three services for an unknown
 * level.
 */
#include "lib/scores/backendless_average_scores_service.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/scene/node.h"
#include "lib/scores/average_scores_manager.h"
#include "lib/scores/scores_settings.h"
#include "tests/support/engine_state.h"
#include "tests/support/frame_pump.h"

namespace spectrel::scores {
namespace {

using utils::DateTime;
using utils::TimeSpan;

// The service pointed at a closed loopback port: every request starts (and fails fast), so the tests
// see exactly which ones the service decides to send.
class BackendlessAverageScoresServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(true);
        now = *DateTime::FromParts(2026, 12, 25, 12, 0, 0, 0, utils::DateTimeKind::Utc);
        // Records are dated relative to this same moment, so an age of exactly five days stays
        // exactly five days however slowly the test runs.
        utils::TestClock::Set(now);
        service = engine::Node::Create("Scores")->AddComponent<BackendlessAverageScoresService>();
        service->backendlessConfig.Url = "127.0.0.1:1";
        service->backendlessConfig.ApplicationKey = "APP";
        service->backendlessConfig.AccessKey = "ACCESS";
    }
    void TearDown() override
    {
        utils::TestClock::Clear();
        engine::Log::SetCapture(false);
        engine::testing::ResetEngineState();
    }

    static AverageScoreData Record(const std::string& id, int count, DateTime time)
    {
        // The 20 is the average that GetAverageScoreForLevel must give back for a cached level.
        return {id, count, 20, time};
    }

    DateTime now;
    BackendlessAverageScoresService* service = nullptr;
};

TEST_F(BackendlessAverageScoresServiceTest, FetchesMissingAndStaleLevelsOnly)
{
    // The cases sit on both sides of two limits. With 100 scores a record may be one day old, so
    // 25 hours is stale. With 101 it may be five days old, and one second more makes it stale. An
    // age exactly on the limit still counts as fresh.
    const TimeSpan hours25 = TimeSpan::FromSeconds(25 * 3600);
    struct Case {
        int count;
        TimeSpan age;
        bool fetched;
    } cases[] = {
        {100, hours25, true},
        {101, hours25, false},
        {101, TimeSpan::FromDays(5) + TimeSpan::FromSeconds(1), true},
        {101, TimeSpan::FromDays(5), false},
        {100, TimeSpan::FromDays(1), false},
    };
    for (const auto& c : cases) {
        // Negating the ticks moves the record back in time: an age of 25 hours gives a record
        // dated 25 hours before now.
        save::AverageScoreTable cache{{"L", Record("L", c.count, now + TimeSpan{-c.age.Ticks})}};
        service->Init(cache);
        // A message left by an earlier case would otherwise satisfy or break the log check below.
        engine::Log::ClearCaptured();
        auto wait = service->StartRoutine(service->WaitForScoresForLevels({"L"}));
        EXPECT_EQ(WebRequest::InFlight(), c.fetched ? 1 : 0) << c.count << " scores, " << c.age.TotalSeconds() << " s old";
        EXPECT_EQ(engine::Log::CapturedContains("have good cached data"), !c.fetched);
        // The routine has to end here, or its request would still be counted in the next case.
        ASSERT_TRUE(engine::testing::RunFramesUntil([&] { return !wait.IsRunning(); }, 5));
    }
    // An unknown level is fetched; with every level fresh nothing waits on the network at all.
    service->Init({{"L", Record("L", 5, now)}});
    auto wait = service->StartRoutine(service->WaitForScoresForLevels({"L", "M"}));
    // L was stored just now and is fresh, so the one request is for M.
    EXPECT_EQ(WebRequest::InFlight(), 1);
    ASSERT_TRUE(engine::testing::RunFramesUntil([&] { return !wait.IsRunning(); }, 5));
    EXPECT_EQ(service->GetAverageScoreForLevel("M"), -1) << "a failed fetch adds nothing";
    EXPECT_EQ(service->GetAverageScoreForLevel("L"), 20) << "and keeps the cache";
    auto fresh = service->StartRoutine(service->WaitForScoresForLevels({"L"}));
    // No frame is stepped in between: with nothing to fetch, the routine ends inside StartRoutine.
    EXPECT_FALSE(fresh.IsRunning());
}

TEST_F(BackendlessAverageScoresServiceTest, SubmitsAreSampledAboveFiveHundredScores)
{
    // 500 and 501 lie on either side of the sampling limit, so "few" must go out each time and
    // "many" only now and then.
    service->Init({{"few", Record("few", 500, now)}, {"many", Record("many", 501, now)}});
    auto sent = [&](const std::string& id) {
        int before = WebRequest::InFlight();
        const bool said = service->SubmitScoreForLevel(id, 30);
        bool started = WebRequest::InFlight() > before;
        // The return value has to agree with whether a request really started, also when sampling
        // skips the submit.
        EXPECT_EQ(said, started) << id;
        engine::RoutineScheduler::Reset(); // drops the request again
        return started;
    };
    // A fixed seed gives the same draws on each run, so the bounds on "many" cannot fail by
    // chance.
    engine::Random::InitState(42);
    int few = 0, many = 0, unknown = 0;
    for (int i = 0; i < 1000; ++i) {
        few += sent("few");
        many += sent("many");
        unknown += sent("new");
    }
    EXPECT_EQ(few, 1000);
    EXPECT_EQ(unknown, 1000);
    // At about 3 in 100, a thousand tries give around 30 submits; 10 and 60 leave wide room on
    // both sides.
    EXPECT_GT(many, 10);
    EXPECT_LT(many, 60) << "about 3 in 100";
}

TEST_F(BackendlessAverageScoresServiceTest, WithoutInitNothingIsSent)
{
    service->SubmitScoreForLevel("L", 3);
    auto wait = service->StartRoutine(service->WaitForScoresForLevels({"L"}));
    EXPECT_EQ(WebRequest::InFlight(), 0);
    EXPECT_FALSE(wait.IsRunning());
    EXPECT_EQ(service->GetAverageScoreForLevel("L"), -1);
}

TEST(ScoresSettingsTest, ChoosesTheServiceAndReadsTheHost)
{
    // An https address alone selects Online. A missing or plain http address falls back to Table,
    // even when "online" is asked for by name, while "null" and "table" win over a usable address.
    struct Case {
        std::string service, url;
        AverageScoresSource source;
    } cases[] = {
        {"", "", AverageScoresSource::Table},
        {"", "https://scores.example:8443", AverageScoresSource::Online},
        {"online", "", AverageScoresSource::Table},
        {"null", "https://scores.example", AverageScoresSource::Null},
        {"table", "https://scores.example", AverageScoresSource::Table},
        {"", "http://scores.example", AverageScoresSource::Table},
    };
    for (const auto& c : cases) {
        ScoresSettings settings;
        settings.Service = c.service;
        settings.Url = c.url;
        EXPECT_EQ(settings.Source(), c.source) << c.service << " " << c.url;
    }
    // The scheme is dropped and the port kept; a bare host is accepted too, and a lone trailing
    // slash is cut off.
    EXPECT_EQ(ParseScoresHost("https://127.0.0.1:8443"), "127.0.0.1:8443");
    EXPECT_EQ(ParseScoresHost("scores.example/"), "scores.example");
    // Each entry breaks one rule: no host, another scheme, a path, a port outside 1 to 65535 or
    // not numeric, or a user name before the host.
    for (const char* bad : {"", "https://", "ftp://x", "https://x/path", "https://x:0", "https://x:70000", "https://x:ab",
                            "https://u@x"})
        EXPECT_FALSE(ParseScoresHost(bad)) << bad;
}

TEST(AverageScoresServicesTest, UnknownLevelAverages)
{
    engine::testing::ResetEngineState();
    engine::Node* node = engine::Node::Create("Scores");
    auto* table = node->AddComponent<CachedAverageScoresService>();
    table->ScoresJSON = R"({"entries":[{"id":"A","score":7}]})";
    table->Init({});
    auto* online = node->AddComponent<BackendlessAverageScoresService>();
    online->Init({});
    auto* none = node->AddComponent<NullAverageScoresService>();
    EXPECT_EQ(table->GetAverageScoreForLevel("A"), 7);
    EXPECT_EQ(table->GetAverageScoreForLevel("B"), -1);
    EXPECT_EQ(online->GetAverageScoreForLevel("B"), -1);
    // The null service answers 0, where the other two use -1 for a level they do not know.
    EXPECT_EQ(none->GetAverageScoreForLevel("B"), 0);
    engine::testing::ResetEngineState();
}

} // namespace
} // namespace spectrel::scores
