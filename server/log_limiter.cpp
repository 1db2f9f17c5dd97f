#include "server/log_limiter.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace vantor::scores_server {

void LogLine(const std::string& line)
{
    static std::mutex mutex;
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s vantor-scores: %s\n", stamp, line.c_str());
}

namespace {
struct Window {
    std::atomic<int64_t> second{0};
    std::atomic<int> written{0};
    std::atomic<uint64_t> dropped{0};
};
Window windows[size_t(LogKind::Count)];

int64_t NowSecond()
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

// Takes one of this second's lines for the kind; false when they are used up (and counts the drop).
bool Take(Window& w)
{
    const int64_t now = NowSecond();
    int64_t seen = w.second.load(std::memory_order_relaxed);
    if (seen != now && w.second.compare_exchange_strong(seen, now)) w.written.store(0);
    if (w.written.fetch_add(1) < LogLinesPerSecond) return true;
    w.dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}
} // namespace

bool LogWanted(LogKind kind)
{
    return Take(windows[size_t(kind)]);
}

bool LogLimited(LogKind kind, const std::string& line)
{
    if (!Take(windows[size_t(kind)])) return false;
    LogTaken(kind, line);
    return true;
}

void LogTaken(LogKind kind, const std::string& line)
{
    const uint64_t dropped = windows[size_t(kind)].dropped.exchange(0);
    LogLine(dropped ? line + " dropped=" + std::to_string(dropped) : line);
}

} // namespace vantor::scores_server
