/*
 * Checks the scores service in memory, with no socket and no database. Most cases send a method,
 * target and body through Route with fixed keys and a two-level catalogue, then look at the
 * refusal status or the parsed result. The rest cover key comparison, averages, the JSON answer,
 * query decoding, the rate limiter and the command line. Time is passed to the limiter as a value,
 * so nothing here sleeps.
 */
#include "server/scores_service.h"

#include <gtest/gtest.h>

#include "server/server_config.h"

namespace vantor::scores_server {
namespace {

// PerfectScore is the lowest score that submitscore accepts: a_1 takes 10 but not 9, and a_2 takes
// even 0.
Catalogue SmallCatalogue()
{
    Catalogue c;
    c.AddClusterJson(R"({"Packs":[{"Levels":[{"Id":"a_1","PerfectScore":10},{"Id":"a_2","PerfectScore":0}]}]})");
    return c;
}

Routed RouteOf(const std::string& method, const std::string& target, const std::string& body = "")
{
    // Built on the first call and shared by the later ones, so every route is checked against the
    // same levels.
    static Catalogue catalogue = SmallCatalogue();
    return Route({method, target, body, "127.0.0.1"}, "APP", "ACC", catalogue);
}

// The two keys in this path must be the ones RouteOf passes to Route, or each case would end at
// 401.
const std::string Base = "/APP/ACC/services/AverageScoreService/";

TEST(ScoresServiceTest, RoutesAndRefusals)
{
    // Targets are percent-encoded as a client sends them: %5b and %5d are the brackets, %22 a
    // quote, %2c a comma and %5c a backslash. The POST rows separate a body that cannot be read
    // (400) from a readable one whose level or score is not acceptable (422).
    struct Case {
        std::string method, target, body;
        int status; // 0: accepted
    } cases[] = {
        {"GET", Base + "fetchscores?level_ids=%5b%22a_1%22%2c%22zz%22%5d", "", 0},
        {"GET", Base + "fetchscores?x=1&level_ids=%5B%5D", "", 0},
        {"GET", Base + "fetchscores?level_ids=[\"a_1\"]", "", 0},
        {"GET", Base + "fetchscores", "", 400},
        {"GET", Base + "fetchscores?level_ids=%5b1%5d", "", 400},
        {"GET", Base + "fetchscores?level_ids=%5b%20%22a_1%22%20%2c%22a%5cu005f2%22%5d", "", 0},
        {"GET", Base + "fetchscores?level_ids=%5b%22a_1%22%5d%20x", "", 400},
        {"GET", Base + "fetchscores?level_ids=%5b%22a_1%22%2c%5d", "", 400},
        {"GET", Base + "fetchscores?level_ids=%5b%22a_1%5d", "", 400},
        {"GET", Base + "fetchscores?level_ids=%5b%22a%5cx%22%5d", "", 400},
        {"GET", Base + "fetchscores?level_ids=%7b%7d", "", 400},
        {"GET", Base + "fetchscores?level_ids=%5", "", 400},
        {"GET", Base + "fetchscores?level_ids=%5b%5d&level_ids=%5b%5d", "", 400},
        {"POST", Base + "fetchscores?level_ids=%5b%5d", "", 405},
        {"POST", Base + "submitscore", R"({"LevelId":"a_1","Score":10})", 0},
        {"POST", Base + "submitscore", R"({"LevelId":"a_2","Score":0})", 0},
        {"POST", Base + "submitscore", R"({"LevelId":"a_1","Score":100000})", 0},
        {"POST", Base + "submitscore", R"({"LevelId":"a_1","Score":9})", 422},
        {"POST", Base + "submitscore", R"({"LevelId":"a_1","Score":100001})", 422},
        {"POST", Base + "submitscore", R"({"LevelId":"a_1","Score":18446744073709551615})", 422},
        {"POST", Base + "submitscore", R"({"LevelId":"a_1","Score":-9223372036854775808})", 422},
        {"POST", Base + "submitscore", R"({"LevelId":"b_1","Score":20})", 422},
        {"POST", Base + "submitscore", R"({"LevelId":"a_1","Score":12.5})", 400},
        {"POST", Base + "submitscore", R"({"LevelId":"a_1"})", 400},
        {"POST", Base + "submitscore", R"({"Score":12})", 400},
        {"POST", Base + "submitscore", "null", 400},
        {"POST", Base + "submitscore", std::string(MaxBodyBytes + 1, ' '), 413},
        {"GET", Base + "submitscore", "", 405},
        {"GET", Base + "other", "", 404},
        {"GET", "/APP/ACC/services/Other/fetchscores", "", 404},
        {"GET", "/APP/ACC/services/AverageScoreService/fetchscores/x", "", 404},
        {"GET", "/APP/ACX/services/AverageScoreService/fetchscores?level_ids=%5b%5d", "", 401},
        {"GET", "/APQ/ACC/services/AverageScoreService/fetchscores?level_ids=%5b%5d", "", 401},
        {"GET", "//ACC/services/AverageScoreService/fetchscores", "", 401},
        {"GET", "/health", "", 0},
        {"GET", "/metrics", "", 0},
        {"POST", "/metrics", "", 405},
    };
    for (const auto& c : cases) {
        Routed r = RouteOf(c.method, c.target, c.body);
        // Accepted means only that the route was not refused; what was parsed is compared further
        // down.
        if (c.status == 0)
            EXPECT_NE(r.What, Routed::Kind::Refused) << c.target << " " << c.body << ": " << r.Refusal.Reason;
        else
            EXPECT_EQ(r.Refusal.Status, c.status) << c.target << " " << c.body.substr(0, 40);
    }
    // The unknown level "zz" passes: a fetch does not consult the catalogue, while a submit for
    // the unknown b_1 gets 422.
    Routed fetch = RouteOf("GET", Base + "fetchscores?level_ids=%5b%22a_1%22%2c%22zz%22%5d");
    EXPECT_EQ(fetch.LevelIds, (std::vector<std::string>{"a_1", "zz"}));
    EXPECT_EQ(RouteOf("GET", Base + "fetchscores?level_ids=%5b%20%22a_1%22%20%2c%22a%5cu005f2%5c%22%22%5d").LevelIds,
              (std::vector<std::string>{"a_1", "a_2\""}));
    Routed submit = RouteOf("POST", Base + "submitscore", R"({"LevelId":"a_1","Score":11})");
    EXPECT_EQ(submit.Score.LevelId, "a_1");
    EXPECT_EQ(submit.Score.Score, 11);

    // The loop runs to i == MaxLevelIds inclusive, so the list is one id too long.
    std::string many = "[";
    for (size_t i = 0; i <= MaxLevelIds; ++i) many += std::string(i ? "," : "") + "\"a_1\"";
    EXPECT_EQ(RouteOf("GET", Base + "fetchscores?level_ids=" + many + "]").Refusal.Status, 400);
    // Exactly MaxLevelIds ids, the longest list allowed. All are the same id, and the size check
    // shows that repeats are kept.
    many = "[\"a_1\"" + std::string() ;
    for (size_t i = 1; i < MaxLevelIds; ++i) many += ",\"a_1\"";
    EXPECT_EQ(RouteOf("GET", Base + "fetchscores?level_ids=" + many + "]").LevelIds.size(), MaxLevelIds);
}

TEST(ScoresServiceTest, KeysAndAverages)
{
    EXPECT_TRUE(SameKey("ABC", "ABC"));
    // Wrong keys of several shapes: empty, a prefix, one character too long, the same length with
    // another ending, and another letter case.
    for (const char* other : {"", "AB", "ABCD", "ABD", "abc"}) EXPECT_FALSE(SameKey(other, "ABC")) << other;

    // Averages round to the nearest whole number with halves going up: 3 / 2 = 1.5 gives 2, 4 / 3
    // gives 1 and 10 / 4 = 2.5 gives 3. A count of 0 gives 0 and must not divide.
    struct Case {
        int64_t count, sum, average;
    } cases[] = {{0, 0, 0}, {2, 3, 2}, {2, 5, 3}, {3, 4, 1}, {3, 5, 2}, {4, 10, 3}, {1, 100000, 100000},
                 {3'000'000'000LL, 300'000'000'000'000LL, 100'000},
                 // Where Sum + Count / 2 would overflow.
                 {2, INT64_MAX, INT64_MAX / 2 + 1}, {INT64_MAX, INT64_MAX, 1}, {INT64_MAX, INT64_MAX - 1, 1}};
    for (const auto& c : cases) EXPECT_EQ((LevelTotals{"L", c.count, c.sum, 0}.Average()), c.average) << c.sum << "/" << c.count;

    // 31 / 3 is rounded down to 10, and the 224 milliseconds at the end of the timestamp are
    // dropped from the time.
    EXPECT_EQ(TotalsJson({"a_1", 3, 31, 1798195253224}),
              R"({"LevelId":"a_1","ScoreCount":3,"AverageScore":10,"LastUpdateTime":"2026-12-25T10:40:53Z"})");
    // A plus means a space, and hex digits count in either case.
    EXPECT_EQ(DecodeQueryText("a+b%2C%2c"), "a b,,");
    // A cut-off or non-hex escape makes the whole result false; no partly decoded text comes back.
    EXPECT_FALSE(DecodeQueryText("%2"));
    EXPECT_FALSE(DecodeQueryText("%g0"));
}

TEST(ScoresServiceTest, RateLimitRefillsOverTime)
{
    // 2 is both the burst and the refill per second: two requests pass at one instant and the
    // third is refused.
    RateLimiter limiter(2);
    auto t = RateLimiter::Clock::now();
    EXPECT_TRUE(limiter.Allow("a", t));
    EXPECT_TRUE(limiter.Allow("a", t));
    EXPECT_FALSE(limiter.Allow("a", t));
    EXPECT_TRUE(limiter.Allow("b", t)) << "each address has its own bucket";
    // Half a second at 2 per second restores one request. It is spent here, so the next one at the
    // same moment is refused.
    EXPECT_TRUE(limiter.Allow("a", t + std::chrono::milliseconds(500)));
    EXPECT_FALSE(limiter.Allow("a", t + std::chrono::milliseconds(500)));
    // A limit of 0 does not block; it lets the request through.
    EXPECT_TRUE(RateLimiter(0).Allow("a", t));
}

TEST(ServerConfigTest, FlagsFileAndErrors)
{
    // Builds an argv as main would receive it, with the program name in front. args is taken by
    // value because the pointers need writable strings that live through the call.
    auto parse = [](std::vector<std::string> args, ServerConfig& config, std::string& error) {
        args.insert(args.begin(), "vantor-scores");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return ParseServerArguments(int(argv.size()), argv.data(), config, error);
    };
    ServerConfig c;
    std::string error;
    // Mixes the forms "--flag value" and "--flag=value", and gives --allow-origin twice, once with
    // a comma-separated list.
    ASSERT_TRUE(parse({"--listen", "0.0.0.0:9443", "--cert", "c.pem", "--key", "k.pem", "--db", "postgresql://u@h/d",
                       "--app-key", "A", "--access-key", "B", "--content", "g.zip", "--threads=3",
                       "--allow-origin", "https://play.example.org, https://example.org/", "--allow-origin=*",
                       "--idle-timeout", "20"},
                      c, error))
        << error;
    EXPECT_EQ(c.Server.Host, "0.0.0.0");
    EXPECT_EQ(c.Server.Port, 9443);
    EXPECT_EQ(c.Server.Threads, 3);
    EXPECT_EQ(c.Db, "postgresql://u@h/d");
    // The origins of both flags are collected in order, without the space after the comma and
    // without the closing slash.
    EXPECT_EQ(c.Server.AllowOrigins, (std::vector<std::string>{"https://play.example.org", "https://example.org", "*"}));
    EXPECT_EQ(c.Server.IdleTimeoutSeconds, 20);
    // Each entry is a command line of its own that must be refused, among them a port without a
    // host, a flag without its value, an origin with a path and an origin without a scheme.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--listen", "9443"}, {"--threads", "0"}, {"--bogus", "1"},
                                         {"--app-key"}, {"--sqlite-sync", "fast"}, {"--idle-timeout", "0"},
                                         {"--allow-origin", "https://example.org/scores"}, {"--allow-origin", "example.org"},
                                         {"--plain-http", "--app-key", "A", "--access-key", "B"}}) {
        // A new config for each entry, so no setting carries over from the one before.
        ServerConfig other;
        EXPECT_FALSE(parse(bad, other, error)) << bad[0];
    }
}

} // namespace
} // namespace vantor::scores_server
