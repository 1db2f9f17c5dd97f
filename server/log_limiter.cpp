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
// A busy server drops most lines: each thread counts its drops on a cache line of its own, as one
// counter written by every thread at every request would cost more than the request.
constexpr size_t DropShards = 8;
struct alignas(64) DropCount {
    std::atomic<uint64_t> count{0};
};
struct Window {
    std::atomic<int64_t> second{0};
    std::atomic<int> written{0};
    DropCount dropped[DropShards];
};
Window windows[size_t(LogKind::Count)];

int64_t NowSecond()
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

// Takes one of this second's lines for the kind; false when they are used up (and counts the drop).
bool Take(LogKind kind)
{
    Window& w = windows[size_t(kind)];
    const int64_t now = NowSecond();
    int64_t seen = w.second.load(std::memory_order_relaxed);
    if (seen != now && w.second.compare_exchange_strong(seen, now)) w.written.store(0);
    // Read first: once this second's lines are used up nothing shared is written.
    if (w.written.load(std::memory_order_relaxed) < LogLinesPerSecond && w.written.fetch_add(1) < LogLinesPerSecond)
        return true;
    static std::atomic<size_t> threads{0};
    thread_local const size_t shard = threads++ % DropShards;
    w.dropped[shard].count.fetch_add(1, std::memory_order_relaxed);
    return false;
}
} // namespace

bool LogWanted(LogKind kind)
{
    return Take(kind);
}

bool LogLimited(LogKind kind, const std::string& line)
{
    if (!Take(kind)) return false;
    LogTaken(kind, line);
    return true;
}

void LogTaken(LogKind kind, const std::string& line)
{
    uint64_t dropped = 0;
    for (DropCount& d : windows[size_t(kind)].dropped) dropped += d.count.exchange(0);
    LogLine(dropped ? line + " dropped=" + std::to_string(dropped) : line);
}

} // namespace vantor::scores_server
