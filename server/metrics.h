#pragma once
// Counters for GET /metrics, in Prometheus' text format. Lock-free: every request touches them.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vantor::scores_server {

enum class RouteKind { Health, Fetch, Submit, Metrics, Preflight, Other, Count };
const char* RouteName(RouteKind route);

// Buckets (upper bounds) and a sum, like a Prometheus histogram.
template <size_t N>
class Histogram {
public:
    explicit Histogram(std::array<double, N> bounds) : bounds(bounds) {}
    void Observe(double value)
    {
        size_t i = 0;
        while (i < N && value > bounds[i]) ++i;
        counts[i].fetch_add(1, std::memory_order_relaxed);
        // A double in an atomic integer, in millionths: good enough for seconds and sizes.
        sumMillionths.fetch_add(uint64_t(value * 1e6), std::memory_order_relaxed);
    }
    void Write(std::string& out, const std::string& name) const;

private:
    std::array<double, N> bounds;
    std::array<std::atomic<uint64_t>, N + 1> counts{};
    std::atomic<uint64_t> sumMillionths{0};
};

class Metrics {
public:
    void CountRequest(RouteKind route, int status);
    Histogram<13> BatchSizes{{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096}};
    Histogram<10> CommitSeconds{{0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.5, 1}};
    std::atomic<int64_t> OpenConnections{0};
    std::atomic<uint64_t> RefusedConnections{0};

    // `walBytes` is read when the text is written.
    std::string Text(const std::function<int64_t()>& walBytes) const;

private:
    static constexpr std::array<int, 15> Statuses{200, 204, 304, 400, 401, 404, 405, 408, 413, 422, 429, 431, 500, 503, 0};
    // Counted per thread in shards of their own cache lines: the network threads never contend.
    static constexpr size_t Shards = 8;
    struct alignas(64) Shard {
        std::array<std::array<std::atomic<uint64_t>, Statuses.size()>, size_t(RouteKind::Count)> requests{};
    };
    std::array<Shard, Shards> shards{};
};

} // namespace vantor::scores_server
