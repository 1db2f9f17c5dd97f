// The shipped nginx configuration in front of three vantor-scores processes on one PostgreSQL:
// submits through nginx, spread over the processes, add up exactly.
#include <atomic>
#include <nlohmann/json.hpp>

#include "tests/server/postgres_cluster.h"
#include "tests/server/scores_server_fixture.h"

namespace scoresserver {
namespace {

// Swaps the first occurrence only. A text that is not found fails the test and leaves the string
// as it was, so a reworded shipped file is noticed here and not as an odd nginx error.
void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Binding to port 0 lets the system pick a free port, and getsockname tells which. The socket is
// closed before returning so that nginx can bind the number itself.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST_F(ScoresServerTest, ThreeProcessesBehindTheShippedNginxCountEverySubmit)
{
    auto& cluster = vantor::scores_server::PostgresCluster::Shared();
    if (!cluster.Running()) GTEST_SKIP() << "PostgreSQL is not available here: " << cluster.Why();
    if (!fs::exists("/usr/sbin/nginx")) GTEST_SKIP() << "no /usr/sbin/nginx (scripts/setup.sh installs nginx-light)";

    // All three get the same database URI, so whichever process takes a submit, it counts towards
    // one total.
    ScoresServerProcess processes[3];
    for (auto& p : processes)
        ASSERT_TRUE(p.Start(folder, cluster.Uri(), {"--plain-http", "--trust-proxy", "--submit-rate", "0"}));

    // The shipped file with this run's ports and certificate, inside a main file of its own.
    std::string site = ReadFile(fs::path(VANTOR_SOURCE_DIR) / "server/deploy/nginx-vantor-scores.conf");
    for (int i = 0; i < 3; ++i)
        Replace(site, "127.0.0.1:900" + std::to_string(i + 1), "127.0.0.1:" + std::to_string(processes[i].Port()));
    const int port = FreePort();
    // An ordinary user usually may not bind 443, so nginx listens on a loopback port, and the IPv6
    // line goes.
    Replace(site, "listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(port) + " ssl;");
    Replace(site, "listen [::]:443 ssl;", "");
    Replace(site, "/etc/ssl/vantor-scores/fullchain.pem", (CertificateFolder() / "cert.pem").string());
    Replace(site, "/etc/ssl/vantor-scores/privkey.pem", (CertificateFolder() / "key.pem").string());
    // These streams are temporaries: each file is flushed and closed at the end of its statement,
    // before nginx reads it.
    std::ofstream(folder / "site.conf") << site;
    std::ofstream(folder / "nginx.conf") << "worker_processes 2; pid " << (folder / "nginx.pid").string() << "; error_log "
                                         << (folder / "nginx.log").string() << ";\nevents { worker_connections 256; }\n"
                                         << "http { access_log off; client_body_temp_path " << (folder / "body").string()
                                         << "; proxy_temp_path " << (folder / "proxy").string() << "; include "
                                         << (folder / "site.conf").string() << "; }\n";
    // nginx goes into the background, so system returns once it has started. The -e option sends
    // errors that come before the configuration is read to the same log.
    if (std::system(("/usr/sbin/nginx -q -c '" + (folder / "nginx.conf").string() + "' -e '" +
                     (folder / "nginx.log").string() + "'").c_str()) != 0) {
        const std::string log = ReadFile(folder / "nginx.log");
        if (log.find("Permission denied") != std::string::npos) GTEST_SKIP() << "nginx cannot start as this user: " << log;
        FAIL() << log;
    }
    // Stops nginx on every way out from here, failed assertions included. The check for pid > 0
    // matters because kill with 0 would signal the test's own process group.
    struct StopNginx {
        fs::path pidFile;
        ~StopNginx()
        {
            std::ifstream in(pidFile);
            pid_t pid = 0;
            if (in >> pid && pid > 0) ::kill(pid, SIGTERM);
        }
    } stopNginx{folder / "nginx.pid"};
    // The background process writes its pid file slightly later; up to 200 waits of 10 ms, 2 s in
    // all, give the destructor a pid to read.
    for (int i = 0; i < 200 && !fs::exists(folder / "nginx.pid"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::atomic<int> acknowledged{0};
    std::vector<std::thread> clients;
    // Six clients with ten submits each make 60; each comparison adds 1 for a 200 and 0 otherwise.
    for (int t = 0; t < 6; ++t)
        clients.emplace_back([&] {
            for (int i = 0; i < 10; ++i)
                acknowledged += Https(port, "POST", ServicePath("submitscore"), SubmitBody("p001_3", 100000)).status == 200;
        });
    for (auto& c : clients) c.join();
    EXPECT_EQ(acknowledged, 60);

    const std::string fetch = ServicePath("fetchscores") + "?level_ids=%5b%22p001_3%22%5d";
    // With exceptions off, bad JSON gives a discarded value, which is no array and so fails the
    // next check.
    const auto body = nlohmann::json::parse(Https(port, "GET", fetch).body, nullptr, false);
    ASSERT_TRUE(body.is_array() && body.size() == 1) << body.dump();
    EXPECT_EQ(body[0]["ScoreCount"], 60);
    for (auto& p : processes) {
        p.Stop();
        // Every process took a share, and logged the client's address as nginx passed it on.
        EXPECT_NE(p.Log().find("served status=200 method=POST route=submitscore peer=127.0.0.1"), std::string::npos);
    }
}

} // namespace
} // namespace scoresserver
