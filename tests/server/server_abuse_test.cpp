// The real vantor-scores under hostile or careless clients: broken HTTP, connection floods, weak TLS,
// a stalled database; and what a browser and a caching proxy need from it.
#include <algorithm>
#include <chrono>
#include <thread>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <openssl/ssl.h>

#include "tests/server/postgres_cluster.h"
#include "tests/server/scores_server_fixture.h"

namespace scoresserver {
namespace {

using Json = nlohmann::json;

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string HeaderOf(const std::string& head, const std::string& name)
{
    std::string lower = head;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string key = name + ":";
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find(key);
    if (at == std::string::npos) return "";
    const size_t start = head.find_first_not_of(' ', at + key.size());
    return head.substr(start, head.find('\r', start) - start);
}

const std::string FetchOne = ServicePath("fetchscores") + "?level_ids=%5b%22p001_1%22%5d";

TEST_F(ScoresServerTest, BrokenFramingIsAnswered400AndRefusalLinesAreRateLimited)
{
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string(), {"--plain-http", "--submit-rate", "0"}));
    const std::string post = "POST " + ServicePath("submitscore") + " HTTP/1.1\r\nHost: x\r\n";
    const std::string body = SubmitBody("p001_1", 100000);
    const std::string length = std::to_string(body.size());
    const std::string cases[] = {
        post + "Content-Length: abc\r\n\r\n" + body,
        post + "Content-Length: " + length + "\r\nContent-Length: " + length + "1\r\n\r\n" + body,
        post + "Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n\r\n" + body,
        post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + body + "\r\n0\r\n\r\n",
        post + "X-Note: a" + std::string(1, '\0') + "b\r\nContent-Length: " + length + "\r\n\r\n" + body,
        "GET /health HTTP/1.1\nHost: x\n\n",
    };
    for (const std::string& c : cases) {
        const std::string answer = RawExchange(server.Port(), c);
        EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << "for:\n" << c << "\nanswer:\n" << answer;
    }
    EXPECT_EQ(SqliteTotals(db, "p001_1").first, 0) << "nothing of a broken request is stored";

    // A burst of wrong keys on one keep-alive connection: answered each, logged only up to the limit.
    const int fd = RawConnect(server.Port());
    ASSERT_GE(fd, 0);
    std::string burst;
    for (int i = 0; i < 300; ++i)
        burst += "GET " + ServicePath("fetchscores", "WRONG") + "?level_ids=%5b%5d HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(::write(fd, burst.data(), burst.size()), ssize_t(burst.size()));
    std::string answers;
    while (CountOf(answers, "HTTP/1.1 401") < 300) {
        const std::string more = RawRead(fd, 300);
        if (more.empty()) break;
        answers += more;
    }
    ::close(fd);
    EXPECT_EQ(CountOf(answers, "HTTP/1.1 401"), 300u);
    // Two seconds' worth at most, wherever the second turned.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    RawExchange(server.Port(), "GET " + ServicePath("fetchscores", "WRONG") + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    server.Stop();
    const std::string log = server.Log();
    const size_t lines = CountOf(log, "refused status=401");
    EXPECT_GE(lines, 2u);
    EXPECT_LE(lines, 2u * 50 + 1);
    EXPECT_NE(log.find("dropped="), std::string::npos) << "the next line says how many were not logged";
}

TEST_F(ScoresServerTest, AConnectionFloodNeitherSpinsNorSilencesHealth)
{
    // A small descriptor table, as the shipped unit had: the server keeps its connections under it.
    server.FdLimit = 128;
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string(), {"--plain-http", "--max-per-address", "40"}));
    EXPECT_NE(server.Log().find("at most 64 connections"), std::string::npos) << server.Log();
    std::vector<int> flood;
    for (const char* from : {"127.0.0.1", "127.0.0.2"})
        for (int i = 0; i < 60; ++i)
            if (int fd = RawConnect(server.Port(), from); fd >= 0) flood.push_back(fd);
    // Over the caps the server closes at once; the rest wait, idle.
    int closedAtOnce = 0;
    for (int fd : flood) {
        bool closed = false;
        RawRead(fd, 10, &closed);
        closedAtOnce += closed;
    }
    EXPECT_EQ(closedAtOnce, 120 - 64) << "40 from the first address, the rest of 64 from the second";
    const double cpuBefore = server.CpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(server.CpuSeconds() - cpuBefore, 0.1) << "the full table must not make the threads spin";
    const std::string metrics = RawExchange(server.Port(), "GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(metrics, "") << "no room for one more while the flood holds every slot";
    for (size_t i = 0; i < 20; ++i) ::close(flood[i]);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string health = RawExchange(server.Port(), "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(health.find("{\"status\":\"ok\"}"), std::string::npos) << health;
    const std::string text = RawExchange(server.Port(), "GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(text.find("vantor_scores_refused_connections_total 57"), std::string::npos) << text;
    for (size_t i = 20; i < flood.size(); ++i) ::close(flood[i]);
}

// A TLS client on a non-blocking socket that writes all it has before it reads anything, so the
// server's answers fill the socket and its writes must wait.
class LateReadingTlsClient {
public:
    explicit LateReadingTlsClient(int port) : context(SSL_CTX_new(TLS_client_method())), fd(RawConnect(port))
    {
        if (fd < 0) return;
        ssl = SSL_new(context);
        SSL_set_fd(ssl, fd);
        connected = SSL_connect(ssl) == 1;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~LateReadingTlsClient()
    {
        if (ssl) SSL_free(ssl);
        SSL_CTX_free(context);
        if (fd >= 0) ::close(fd);
    }
    // Writes `bytes` without reading while the server takes them; then, after `pause`, reads and
    // writes the rest until `enough` says so, the server closes or nothing comes for 5 s.
    template <typename Enough>
    std::string Exchange(const std::string& bytes, std::chrono::milliseconds pause, Enough enough)
    {
        size_t sent = 0;
        std::string got;
        char chunk[16384];
        bool reading = false;
        const auto start = std::chrono::steady_clock::now();
        while (!enough(got)) {
            if (!reading && std::chrono::steady_clock::now() - start > pause) reading = true;
            if (sent < bytes.size()) {
                // A retried write passes the same bytes, as OpenSSL asks.
                size_t n = 0;
                if (SSL_write_ex(ssl, bytes.data() + sent, bytes.size() - sent, &n) == 1) sent += n;
            }
            if (reading) {
                size_t n = 0;
                while (SSL_read_ex(ssl, chunk, sizeof chunk, &n) == 1) got.append(chunk, n);
                if (enough(got) || SSL_get_error(ssl, 0) == SSL_ERROR_ZERO_RETURN) break;
            }
            pollfd p{fd, short(POLLIN | (sent < bytes.size() ? POLLOUT : 0)), 0};
            if (::poll(&p, 1, reading ? 5000 : 10) < 0 || (reading && p.revents == 0)) break;
        }
        return got;
    }
    // Closes with a reset, as a client that vanishes does.
    void Reset()
    {
        const linger now{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(fd);
        fd = -1;
    }
    // True when the server closes within `ms`.
    bool ClosedWithin(int ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        char chunk[4096];
        for (;;) {
            size_t n = 0;
            if (SSL_read_ex(ssl, chunk, sizeof chunk, &n) != 1 && SSL_get_error(ssl, 0) != SSL_ERROR_WANT_READ) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return false;
        }
    }
    bool connected = false;

private:
    SSL_CTX* context;
    SSL* ssl = nullptr;
    int fd;
};

TEST_F(ScoresServerTest, IdleConnectionsCloseAfterTheSetTimeout)
{
    // Plain and TLS side by side. Over TLS the connection that never starts its handshake is idle
    // from the start; one that asks something half-way is idle from its answer on.
    ScoresServerProcess tls;
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string(), {"--plain-http", "--idle-timeout", "1"}));
    fs::create_directories(folder / "tls"); // a log of its own
    ASSERT_TRUE(tls.Start(folder / "tls", "sqlite:" + (folder / "tls" / "scores.db").string(), {"--idle-timeout", "1"}));
    const int fds[] = {RawConnect(server.Port()), RawConnect(tls.Port())};
    ASSERT_GE(fds[0], 0);
    ASSERT_GE(fds[1], 0);
    LateReadingTlsClient asking(tls.Port());
    ASSERT_TRUE(asking.connected);
    bool closed[2] = {};
    RawRead(fds[0], 500, &closed[0]);
    RawRead(fds[1], 0, &closed[1]);
    EXPECT_FALSE(closed[0] || closed[1]) << "not before the timeout";
    const std::string answer = asking.Exchange("GET /health HTTP/1.1\r\nHost: x\r\n\r\n", std::chrono::milliseconds(0),
                                               [](const std::string& got) { return got.find("ok\"}") != std::string::npos; });
    EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos);
    const auto answered = std::chrono::steady_clock::now();
    for (int i = 0; i < 2; ++i) {
        RawRead(fds[i], 2500, &closed[i]);
        EXPECT_TRUE(closed[i]) << (i ? "TLS" : "plain");
        ::close(fds[i]);
    }
    // The others closed a second after they opened; this one a second after its answer.
    const auto sinceAnswer = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - answered);
    EXPECT_FALSE(asking.ClosedWithin(std::max(0, 700 - int(sinceAnswer.count())))) << "the answer moved the deadline on";
    EXPECT_TRUE(asking.ClosedWithin(1500));
}

TEST_F(ScoresServerTest, TlsAnswersPipelinedRequestsAClientReadsLateAndRefusesBrokenFraming)
{
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string(), {"--submit-rate", "0"}));
    ASSERT_EQ(Https(server.Port(), "POST", ServicePath("submitscore"), SubmitBody("p001_1", 100000)).status, 200);
    LateReadingTlsClient client(server.Port());
    ASSERT_TRUE(client.connected);
    // 550 fetches of 200 ids (one level 200 times): 11 MB of answers, more than the sockets hold
    // unread (4 MB sent, 4 MB received at most); then a request with two lengths.
    std::string ids = "%5b";
    for (int i = 0; i < 200; ++i) ids += std::string(i ? "%2c" : "") + "%22p001_1%22";
    const std::string fetch = "GET " + ServicePath("fetchscores") + "?level_ids=" + ids + "%5d HTTP/1.1\r\nHost: x\r\n\r\n";
    constexpr size_t Fetches = 550;
    std::string burst;
    for (size_t i = 0; i < Fetches; ++i) burst += fetch;
    burst += "POST " + ServicePath("submitscore") + " HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}";
    const std::string answers = client.Exchange(burst, std::chrono::milliseconds(300), [](const std::string& got) {
        return got.find("HTTP/1.1 400") != std::string::npos;
    });
    EXPECT_GT(answers.size(), size_t(10) << 20);
    EXPECT_EQ(CountOf(answers, "HTTP/1.1 200 OK"), Fetches);
    EXPECT_EQ(CountOf(answers, "\"ScoreCount\":1,"), Fetches * 200) << "every answer whole";
    EXPECT_EQ(CountOf(answers, "HTTP/1.1 400"), 1u);
}

TEST_F(ScoresServerTest, ClientsGoneBeforeTheirTlsAnswersLeaveTheServerUp)
{
    // Each submit's client resets its connection at once: the answer, written after the commit, meets
    // a socket that is gone, which must be an error for that connection and nothing more.
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string(), {"--submit-rate", "0"}));
    const std::string submit = "POST " + ServicePath("submitscore") + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                               std::to_string(SubmitBody("p001_1", 100000).size()) + "\r\n\r\n" +
                               SubmitBody("p001_1", 100000);
    for (int i = 0; i < 40; ++i) {
        LateReadingTlsClient client(server.Port());
        ASSERT_TRUE(client.connected);
        client.Exchange(submit + submit, std::chrono::milliseconds(0), [](const std::string&) { return true; });
        client.Reset();
    }
    EXPECT_EQ(Https(server.Port(), "GET", "/health").status, 200) << server.Log().substr(0, 2000);
}

TEST_F(ScoresServerTest, BrowsersAndCachingProxiesGetTheirHeaders)
{
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string(),
                             {"--allow-origin", "https://play.example.org", "--submit-rate", "0"}));
    const HttpOptions ours{{"Origin: https://play.example.org"}, "", ""};
    const HttpOptions theirs{{"Origin: https://evil.example.com"}, "", ""};

    HttpAnswer preflight = Https(server.Port(), "OPTIONS", ServicePath("submitscore"), "",
                                 {{"Origin: https://play.example.org", "Access-Control-Request-Method: POST"}, "", ""});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(HeaderOf(preflight.headers, "Access-Control-Allow-Origin"), "https://play.example.org");
    EXPECT_NE(HeaderOf(preflight.headers, "Access-Control-Allow-Methods").find("POST"), std::string::npos);
    EXPECT_EQ(HeaderOf(preflight.headers, "Access-Control-Allow-Headers"), "Content-Type");

    HttpAnswer submitted = Https(server.Port(), "POST", ServicePath("submitscore"), SubmitBody("p001_1", 100000), ours);
    EXPECT_EQ(submitted.status, 200);
    EXPECT_EQ(HeaderOf(submitted.headers, "Access-Control-Allow-Origin"), "https://play.example.org");
    EXPECT_EQ(HeaderOf(submitted.headers, "Cache-Control"), "no-store");

    HttpAnswer fetched = Https(server.Port(), "GET", FetchOne, "", ours);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(HeaderOf(fetched.headers, "Access-Control-Allow-Origin"), "https://play.example.org");
    EXPECT_EQ(HeaderOf(fetched.headers, "Vary"), "Origin");
    EXPECT_EQ(HeaderOf(fetched.headers, "Cache-Control"), "public, max-age=60");
    const std::string tag = HeaderOf(fetched.headers, "ETag");
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(HeaderOf(Https(server.Port(), "GET", FetchOne, "", theirs).headers, "Access-Control-Allow-Origin"), "");

    // Unchanged: 304 without a body. After a commit the tag moves on.
    HttpAnswer again = Https(server.Port(), "GET", FetchOne, "", {{"If-None-Match: " + tag}, "", ""});
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.body, "");
    ASSERT_EQ(Https(server.Port(), "POST", ServicePath("submitscore"), SubmitBody("p001_1", 100000)).status, 200);
    HttpAnswer changed = Https(server.Port(), "GET", FetchOne, "", {{"If-None-Match: " + tag}, "", ""});
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(HeaderOf(changed.headers, "ETag"), tag);
    EXPECT_EQ(Json::parse(changed.body)[0]["ScoreCount"], 2);

    const std::vector<std::string> lines = {"vantor_scores_requests_total{route=\"fetchscores\",status=\"200\"} 3",
                                            "vantor_scores_requests_total{route=\"fetchscores\",status=\"304\"} 1",
                                            "vantor_scores_requests_total{route=\"submitscore\",status=\"200\"} 2",
                                            "vantor_scores_requests_total{route=\"preflight\",status=\"204\"} 1",
                                            "vantor_scores_submit_batch_size_count 2", "vantor_scores_commit_seconds_count 2",
                                            "vantor_scores_wal_bytes ", "vantor_scores_open_connections 1"};
    // The earlier clients' connections close on the server's side when it reads their end, which
    // a loaded machine may not have done yet: the gauge gets there within a few seconds.
    HttpAnswer metrics;
    for (int attempt = 0; attempt < 50; ++attempt) {
        metrics = Https(server.Port(), "GET", "/metrics");
        if (std::all_of(lines.begin(), lines.end(), [&](const std::string& l) { return metrics.body.find(l) != std::string::npos; }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(metrics.status, 200);
    for (const std::string& line : lines)
        EXPECT_NE(metrics.body.find(line), std::string::npos) << line << "\n" << metrics.body;

    // One key=value line per request, without the keys.
    server.Stop();
    const std::string log = server.Log();
    EXPECT_NE(log.find("served status=200 method=GET route=fetchscores peer=127.0.0.1 bytes="), std::string::npos) << log;
    EXPECT_NE(log.find("served status=304 method=GET route=fetchscores"), std::string::npos);
    EXPECT_EQ(log.find(AppKey), std::string::npos);
}

TEST_F(ScoresServerTest, ASecondServerOnOneSqliteFileIsRefused)
{
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string()));
    const std::string bin = std::string(VANTOR_BIN_DIR) + "/vantor-scores";
    const std::string content = std::string(VANTOR_BIN_DIR) + "/StreamingAssets/gamecontent.zip";
    const std::string out = (folder / "second.txt").string();
    const int status = std::system(("'" + bin + "' --listen 127.0.0.1:0 --plain-http --app-key A --access-key B --content '" +
                                    content + "' --db 'sqlite:" + db.string() + "' > '" + out + "' 2>&1").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_NE(ReadFile(out).find("in use by another vantor-scores process"), std::string::npos) << ReadFile(out);
    EXPECT_EQ(Https(server.Port(), "GET", "/health").status, 200);
}

TEST_F(ScoresServerTest, AStalledPostgresFailsFetchesButNotHealth)
{
    auto& cluster = vantor::scores_server::PostgresCluster::Shared();
    if (!cluster.Running()) GTEST_SKIP() << "PostgreSQL is not available here: " << cluster.Why();
    ASSERT_TRUE(server.Start(folder, cluster.Uri(), {"--db-timeout", "0.5"}));
    ASSERT_EQ(Https(server.Port(), "GET", FetchOne).status, 200);

    ASSERT_TRUE(cluster.Signal(SIGSTOP));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Https(server.Port(), "GET", FetchOne).status, 503);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(Https(server.Port(), "GET", "/health").status, 200) << "the network threads never wait for the database";
    ASSERT_TRUE(cluster.Signal(SIGCONT));

    // A restart breaks the pooled connections; the first fetch after it still answers.
    ASSERT_EQ(Https(server.Port(), "GET", FetchOne).status, 200);
    ASSERT_TRUE(cluster.Restart());
    EXPECT_EQ(Https(server.Port(), "GET", FetchOne).status, 200);
    EXPECT_EQ(Https(server.Port(), "POST", ServicePath("submitscore"), SubmitBody("p001_1", 100000)).status, 200);
}

} // namespace
} // namespace scoresserver
