/*
 * Checks how score requests are written, how answers are parsed, and how a request ends when the
 * server never replies or its routine is stopped. The first two tests work on plain values and
 * step no frames. The network tests start a client routine on a component of a fresh node and step
 * frames by hand against a loopback listener that stays silent. There WebRequest::InFlight() tells
 * whether a transfer is still open, and the captured log shows what was reported.
 */
#include "lib/scores/web_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/scene/node.h"
#include "lib/scores/backendless_client.h"
#include "tests/support/engine_state.h"
#include "tests/support/frame_pump.h"

namespace spectrel::scores {
namespace {

// The two keys become the first path segments of a built URL. "APP" is also the text the timeout
// test searches the log for.
BackendlessConfig Config(const std::string& url = "scores.example")
{
    BackendlessConfig config;
    config.Url = url;
    config.ApplicationKey = "APP";
    config.AccessKey = "ACCESS";
    return config;
}

TEST(WebClientTest, UrlsAndQueryText)
{
    WebClient client(Config("scores.example:8443"));
    NameValueCollection none;
    // A host without a scheme gets https and keeps its port. A null query and an empty one both
    // leave the URL without a question mark.
    EXPECT_EQ(client.buildUrl({"services", "x"}, nullptr), "https://scores.example:8443/APP/ACCESS/services/x");
    EXPECT_EQ(client.buildUrl({"services"}, &none), "https://scores.example:8443/APP/ACCESS/services");

    // Escapes use lower-case hex, a space turns into a plus, and -_.~()* pass unchanged. Text is
    // escaped byte by byte, so the two UTF-8 bytes of one accented letter give %c3%a9.
    struct Case {
        std::vector<std::pair<std::string, std::string>> params;
        std::string query;
    } cases[] = {
        {{{"level_ids", "[\"A\",\"B\"]"}}, "level_ids=%5b%22A%22%2c%22B%22%5d"},
        {{{"level_ids", "[\"p001_1\"]"}}, "level_ids=%5b%22p001_1%22%5d"},
        {{{"level_ids", "[]"}}, "level_ids=%5b%5d"},
        {{{"a b", "x y"}, {"k", "-_.~()*"}}, "a+b=x+y&k=-_.~()*"},
        {{{"u", "\xc3\xa9/"}}, "u=%c3%a9%2f"},
        // A key with several values becomes a list: digits bare, anything else quoted.
        {{{"ids", "12"}, {"ids", "ab"}, {"z", "1"}}, "ids=%5b12,%22ab%22%5d&z=1"},
    };
    for (const auto& c : cases) {
        NameValueCollection query;
        // Add keeps earlier values of the same key, so "ids" holds both 12 and ab and is written
        // as the list [12,"ab"] before escaping.
        for (const auto& [k, v] : c.params) query.Add(k, v);
        EXPECT_EQ(WebClient::toQueryString(query), c.query);
    }
}

TEST(WebClientTest, RecordsToAndFromJson)
{
    EXPECT_EQ(LevelScore("abc", 17).ToJson(), R"({"LevelId":"abc","Score":17})");

    // Member names match whatever their case: "levelid" fills LevelId and "SCORECOUNT" fills
    // ScoreCount.
    auto list = ParseAnswer<std::vector<AverageScoreData>>(
        R"([{"levelid":"A","SCORECOUNT":3,"AverageScore":9,"LastUpdateTime":"2026-12-25T10:00:00Z"},
            {"LevelId":"B","ScoreCount":1,"AverageScore":4}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].LevelId, "A");
    EXPECT_EQ((*list)[0].ScoreCount, 3);
    EXPECT_EQ((*list)[0].AverageScore, 9);
    EXPECT_EQ((*list)[0].LastUpdateTime, *utils::DateTime::FromParts(2026, 12, 25, 10, 0, 0, 0, utils::DateTimeKind::Utc));
    EXPECT_EQ((*list)[1].LastUpdateTime.Ticks, 0) << "no time: the zero date-time";

    // One bad member rejects the whole answer: a missing count, a number where text belongs, a
    // fraction, or a count past the 32-bit range. LastUpdateTime may be left out, but if present
    // it has to be readable.
    for (const char* bad : {"", "not json", "{}", R"([{"LevelId":"A"}])", R"([{"LevelId":1,"ScoreCount":1,"AverageScore":1}])",
                            R"([{"LevelId":"A","ScoreCount":1.5,"AverageScore":1}])",
                            R"([{"LevelId":"A","ScoreCount":99999999999,"AverageScore":1}])",
                            R"([{"LevelId":"A","ScoreCount":1,"AverageScore":1,"LastUpdateTime":"yesterday"}])"})
        EXPECT_FALSE(ParseAnswer<std::vector<AverageScoreData>>(bad)) << bad;
    EXPECT_FALSE(ParseAnswer<AverageScoreData>("[]"));
    EXPECT_TRUE(ParseAnswer<AverageScoreData>(R"({"LevelId":"A","ScoreCount":1,"AverageScore":1})"));
}

// A loopback port that takes connections and never answers (a server that hangs).
struct SilentListener {
    int fd = -1;
    int port = 0;
    SilentListener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves the port at 0, which asks the system for a free one;
        // getsockname then reads back the port it chose. Since accept is not called, the system
        // completes the connection by itself and the client waits for bytes that do not come.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(fd); }
};

class WebClientNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(true);
        // Routines run on a component, so a plain one is made just to own them.
        owner = engine::Node::Create("Owner")->AddComponent<engine::Component>();
    }
    void TearDown() override
    {
        engine::Log::SetCapture(false);
        engine::testing::ResetEngineState();
    }
    engine::Component* owner = nullptr;
};

TEST_F(WebClientNetworkTest, DeadServerEndsWithNoDataAfterTheTimeout)
{
    SilentListener silent;
    BackendlessConfig config = Config("127.0.0.1:" + std::to_string(silent.port));
    config.TimeoutMs = 300;
    BackendlessClient client(config);
    int calls = 0;
    bool hadData = true;
    auto handle = owner->StartRoutine(client.GetScores({"A"}, [&](BackendlessResponse<std::vector<AverageScoreData>> r) {
        ++calls;
        hadData = r.Data.has_value();
    }));
    // The transfer opens inside StartRoutine, before a single frame has run.
    EXPECT_EQ(WebRequest::InFlight(), 1);
    ASSERT_TRUE(engine::testing::RunFramesUntil([&] { return !handle.IsRunning(); }, 5)) << "the timeout did not end it";
    // A timeout still runs the callback, once and with empty Data, so the caller learns that the
    // request is over. Code 0 in the log stands for no HTTP status received.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(hadData);
    EXPECT_TRUE(engine::Log::CapturedContains("WebClient: response code 0"));
    EXPECT_FALSE(engine::Log::CapturedContains("APP")) << "keys stay out of the log";
}

TEST_F(WebClientNetworkTest, StoppedRoutineCancelsItsTransferWithoutCallback)
{
    SilentListener silent;
    BackendlessClient client(Config("127.0.0.1:" + std::to_string(silent.port)));
    int calls = 0;
    auto handle = owner->StartRoutine(client.SubmitScore(LevelScore("A", 3), [&](BackendlessResponse<AverageScoreData>) { ++calls; }));
    // The condition is never true, so this simply lets frames run for the given time.
    engine::testing::RunFramesUntil([] { return false; }, 0.05);
    EXPECT_EQ(WebRequest::InFlight(), 1);
    // Stopping closes the transfer at once: the count is 0 with no frame in between. The frames
    // after it give a late callback the chance to show up.
    owner->StopRoutine(handle);
    EXPECT_EQ(WebRequest::InFlight(), 0);
    engine::testing::RunFramesUntil([] { return false; }, 0.05);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace spectrel::scores
