/*
 * Lets a test start the server binary as a child process, talk to it and stop it. ScoresServerTest
 * gives each test its own folder, database path and ScoresServerProcess; Start passes the
 * certificate and the two keys on the command line and learns the port from the server's log.
 * Https sends complete requests and trusts that same certificate, while the Raw functions work on
 * bare sockets for input that libcurl would not send. SqliteTotals looks into the database file
 * without going through the server.
 */
#pragma once
// Runs the real `vantor-scores` on a free loopback port with a certificate made by openssl for this
// test run, and talks to it over HTTPS with libcurl.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace scoresserver {

namespace fs = std::filesystem;

// Start hands both keys to the server and ServicePath puts them into the request paths, so the two
// sides agree by default.
inline const char* AppKey = "0A1B2C3D-0000-4000-8000-00000000APP1";
inline const char* AccessKey = "0A1B2C3D-0000-4000-8000-00000000ACC1";

// A self-signed certificate for 127.0.0.1, made once per test binary.
inline const fs::path& CertificateFolder()
{
    // The lambda runs on the first call only; later calls return the same folder, even if openssl
    // failed.
    static fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("vantor_scores_cert_" + std::to_string(::getpid()));
        fs::create_directories(f);
        // The client connects by IP address, so the certificate must carry that address as a
        // subjectAltName. With -nodes the key is written without a passphrase, which nobody could
        // type in here.
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                    "-addext subjectAltName=IP:127.0.0.1 -keyout '" + (f / "key.pem").string() +
                                    "' -out '" + (f / "cert.pem").string() + "' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "openssl could not make a test certificate";
        return f;
    }();
    return folder;
}

// A file that does not exist gives an empty string. Start relies on this when it polls a log the
// child has not created yet.
inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct HttpAnswer {
    long status = 0; // 0: no answer
    std::string body;
    std::string headers; // the answer's head, as sent
};

// An empty field leaves libcurl's default in place.
struct HttpOptions {
    std::vector<std::string> headers; // "Name: value"
    std::string cipherList;           // TLS 1.2 only, with these suites
    std::string from;                 // the client's source address
};

// One HTTPS request, waiting for its answer (tests only).
inline HttpAnswer Https(int port, const std::string& method, const std::string& target, const std::string& body = "",
                        const HttpOptions& options = {})
{
    HttpAnswer answer;
    CURL* easy = curl_easy_init();
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + target;
    if (!options.cipherList.empty()) {
        // Both the lowest and the highest version are pinned, because the cipher list does not
        // govern TLS 1.3: with 1.3 allowed, the chosen suites could be bypassed.
        curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
        curl_easy_setopt(easy, CURLOPT_SSL_CIPHER_LIST, options.cipherList.c_str());
    }
    // On Linux any 127.x.x.x address can be a source on loopback, so one machine can appear as
    // several clients.
    if (!options.from.empty()) curl_easy_setopt(easy, CURLOPT_INTERFACE, options.from.c_str());
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &answer.headers);
    // The plus turns the lambda into a plain function pointer, which a variadic call like
    // curl_easy_setopt needs. Returning anything but s * n would make libcurl abort the transfer.
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, +[](char* d, size_t s, size_t n, void* u) -> size_t {
        static_cast<std::string*>(u)->append(d, s * n);
        return s * n;
    });
    const std::string ca = (CertificateFolder() / "cert.pem").string();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // The self-signed certificate acts as its own authority, so peer and host checks stay switched
    // on.
    curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 10000L);
    // Changes only the method word of the request. The body is attached below for POST alone and
    // is ignored for other methods.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    for (const std::string& h : options.headers) headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (method == "POST") {
        // libcurl does not copy these bytes, so body must live until the transfer is over. The
        // explicit size allows zero bytes inside it as well as an empty body.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) -> size_t {
        static_cast<std::string*>(u)->append(d, s * n);
        return s * n;
    });
    // On a failed or timed-out transfer status stays 0, though body and headers may already hold a
    // part of the answer.
    if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &answer.status);
    // The list is freed only after the transfer, since libcurl keeps a pointer to it.
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return answer;
}

// A TCP connection from `from` to the server on loopback; -1 when it cannot connect.
inline int RawConnect(int port, const char* from = "127.0.0.1")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free source port.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // bind comes before connect because it fixes the source address the server will see.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and must close it.
    return fd;
}

// Whatever the server sends within `waitMs`, or until it closes; `closed` says which.
inline std::string RawRead(int fd, int waitMs, bool* closed = nullptr)
{
    std::string out;
    if (closed) *closed = false;
    // One deadline covers the whole read, so a server that sends a byte now and then cannot
    // stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        // Running out of time returns what has arrived so far and leaves closed at false.
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return out;
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // 0 is an orderly close and a negative result an error such as a reset; both are reported
        // as closed.
        if (n <= 0) {
            if (closed) *closed = true;
            return out;
        }
        out.append(chunk, size_t(n));
    }
}

// Sends raw bytes over plain HTTP and returns the answer read until the server closes (or 2 s).
inline std::string RawExchange(int port, const std::string& bytes)
{
    // A failed connection gives the same empty string as a server that closes without a word.
    const int fd = RawConnect(port);
    if (fd < 0) return "";
    (void)!::write(fd, bytes.data(), bytes.size());
    std::string answer = RawRead(fd, 2000);
    ::close(fd);
    return answer;
}

// Passing another app or access value builds a path with a wrong key.
inline std::string ServicePath(const std::string& operation, const std::string& app = AppKey,
                               const std::string& access = AccessKey)
{
    return "/" + app + "/" + access + "/services/AverageScoreService/" + operation;
}

// The level goes in without JSON escaping, so a quote or backslash in it changes the structure of
// the body.
inline std::string SubmitBody(const std::string& level, long long score)
{
    return "{\"LevelId\":\"" + level + "\",\"Score\":" + std::to_string(score) + "}";
}

// Count and sum of a level in a SQLite scores file; zeros when it has none.
inline std::pair<long long, long long> SqliteTotals(const fs::path& db, const std::string& level)
{
    sqlite3* handle = nullptr;
    std::pair<long long, long long> out{0, 0};
    // Read-only, so a missing file is not created by looking at it. A missing file, table or row
    // all end as zeros.
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT count, sum FROM level_scores WHERE level_id = ?1", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, level.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) out = {sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)};
        }
        // Finalizing a null statement does nothing, so a failed prepare needs no branch of its
        // own.
        sqlite3_finalize(s);
    }
    // SQLite usually supplies a handle even when opening fails, and it has to be closed too.
    sqlite3_close(handle);
    return out;
}

// Owns at most one child process at a time. After Stop it can be started again, for example on the
// same database, and then gets a new port and a new log.
class ScoresServerProcess {
public:
    // SIGKILL cannot be ignored, so the wait inside Stop ends even when the server hangs. Nothing
    // happens if it has already been stopped.
    ~ScoresServerProcess() { Kill(SIGKILL); }

    // Starts the server on a free port; false (with the log in the failure) when it does not come up.
    bool Start(const fs::path& folder, const std::string& db, std::vector<std::string> extra = {})
    {
        // A new log for each start: otherwise the loop below could find the port line of the
        // previous run.
        log = folder / ("server" + std::to_string(starts++) + ".log");
        std::vector<std::string> args = {std::string(VANTOR_BIN_DIR) + "/vantor-scores",
                                         "--listen", "127.0.0.1:0",
                                         "--cert", (CertificateFolder() / "cert.pem").string(),
                                         "--key", (CertificateFolder() / "key.pem").string(),
                                         "--db", db,
                                         "--app-key", AppKey,
                                         "--access-key", AccessKey,
                                         "--content", std::string(VANTOR_BIN_DIR) + "/StreamingAssets/gamecontent.zip",
                                         "--threads", "2"};
        // The extra flags come after the standard ones.
        args.insert(args.end(), extra.begin(), extra.end());
        pid = ::fork();
        if (pid == 0) {
            // Set in the child before execv, so the limit carries over to the server and the test
            // process keeps its own.
            if (FdLimit > 0) {
                rlimit limit{rlim_t(FdLimit), rlim_t(FdLimit)};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
            // A test process that dies (a timeout's kill) must not leave the server holding ctest's output.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Sends the server's stderr to the log, where the parent looks for the port.
            std::FILE* out = std::freopen(log.c_str(), "w", stderr);
            (void)out;
            // execv needs writable pointers and a closing null. They point into args, which lives
            // until the program is replaced.
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            // Reached only when execv failed. _Exit keeps the child out of the parent's test code
            // and destructors.
            std::_Exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = ReadFile(log);
            const size_t at = text.find(" on 127.0.0.1:");
            if (at != std::string::npos) {
                port = std::atoi(text.c_str() + at + 14);
                return port > 0;
            }
            int status = 0;
            // Notices a server that ended early, for instance over a bad flag, without waiting the
            // full 10 seconds. It has been reaped here, so pid is reset and Stop will not signal
            // it.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "vantor-scores did not start:\n" << ReadFile(log);
        return false;
    }

    // Sends the signal and waits; the exit code, or 128 + the signal when it was killed.
    int Stop(int signal = SIGTERM)
    {
        // Without a child this returns -1 at once; kill with a pid of 0 or -1 would hit a whole
        // group of processes.
        if (pid <= 0) return -1;
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        // A death by SIGKILL gives 128 + 9 = 137, and a normal exit gives the server's own code.
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    void Kill(int signal) { Stop(signal); }

    std::string Log() const { return ReadFile(log); }
    int Port() const { return port; }
    pid_t Pid() const { return pid; }
    // Seconds of CPU the server has used so far.
    double CpuSeconds() const
    {
        std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        // Needs a running server. Parsing starts at the state field behind the last ')', because
        // the program name before it may contain spaces.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string skip;
        // The state is field 3 of the line; skipping 11 fields leads to 14 and 15, the user and
        // system time.
        for (int i = 0; i < 11; ++i) fields >> skip;
        long utime = 0, stime = 0;
        fields >> utime >> stime;
        // Both times are in clock ticks: at 100 ticks a second, 250 ticks are 2.5 seconds.
        return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
    }

    // Read by Start, so it has to be set before that call.
    int FdLimit = 0; // when set, the server starts with this descriptor limit (soft and hard)

private:
    pid_t pid = -1;
    int port = 0;
    int starts = 0;
    fs::path log;
};

class ScoresServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shared by all tests of the process, so each gets a folder of its own under the same PID.
        static int counter = 0;
        folder = fs::temp_directory_path() / ("vantor_scores_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Only the path is set here; no file is made.
        db = folder / "scores.db";
    }
    void TearDown() override
    {
        std::error_code ignored;
        // After a failure the folder stays, with the server's logs and database for inspection.
        // The server may still be running at this point, as its destructor comes after TearDown.
        if (!HasFailure()) fs::remove_all(folder, ignored);
    }

    fs::path folder;
    fs::path db;
    ScoresServerProcess server;
};

} // namespace scoresserver
