/*
 * Counts requests and renders them, with the histograms and connection figures, as Prometheus
 * text. CountRequest adds to the calling thread's shard and Text sums the shards, so the cost of
 * adding up falls on the reader of the metrics. Nothing is locked, so a text written under load is
 * no snapshot of a single moment.
 */
#include "server/metrics.h"

#include <cstdio>

namespace vantor::scores_server {

const char* RouteName(RouteKind route)
{
    switch (route) {
    case RouteKind::Health: return "health";
    case RouteKind::Fetch: return "fetchscores";
    case RouteKind::Submit: return "submitscore";
    case RouteKind::Metrics: return "metrics";
    case RouteKind::Preflight: return "preflight";
    default: return "other";
    }
}

namespace {
void AppendDouble(std::string& out, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    out += text;
}
} // namespace

template <size_t N>
void Histogram<N>::Write(std::string& out, const std::string& name) const
{
    out += "# TYPE " + name + " histogram\n";
    uint64_t running = 0;
    // Buckets are stored separately but printed cumulatively: counts 2, 1, 0 come out as 2, 3, 3.
    for (size_t i = 0; i <= N; ++i) {
        running += counts[i].load(std::memory_order_relaxed);
        out += name + "_bucket{le=\"";
        if (i < N) AppendDouble(out, bounds[i]);
        else out += "+Inf";
        out += "\"} " + std::to_string(running) + "\n";
    }
    // The count below reuses `running`, so it equals the +Inf bucket even if Observe runs
    // meanwhile.
    out += name + "_sum ";
    AppendDouble(out, double(sumMillionths.load(std::memory_order_relaxed)) / 1e6);
    out += "\n" + name + "_count " + std::to_string(running) + "\n";
}

void Metrics::CountRequest(RouteKind route, int status)
{
    // The search ends at the last entry, 0, at the latest: an unlisted status such as 418 lands at
    // index 14, printed as "other".
    size_t i = 0;
    while (i + 1 < Statuses.size() && Statuses[i] != status) ++i;
    static std::atomic<size_t> threads{0};
    // Fixed at a thread's first count; the ninth thread shares shard 0 with the first, hence the
    // atomic add.
    thread_local const size_t shard = threads++ % Shards;
    shards[shard].requests[size_t(route)][i].fetch_add(1, std::memory_order_relaxed);
}

std::string Metrics::Text(const std::function<int64_t()>& walBytes) const
{
    std::string out = "# TYPE vantor_scores_requests_total counter\n";
    for (size_t r = 0; r < size_t(RouteKind::Count); ++r)
        for (size_t s = 0; s < Statuses.size(); ++s) {
            uint64_t n = 0;
            for (const Shard& shard : shards) n += shard.requests[r][s].load(std::memory_order_relaxed);
            if (n == 0) continue;
            out += "vantor_scores_requests_total{route=\"" + std::string(RouteName(RouteKind(r))) + "\",status=\"" +
                   (Statuses[s] ? std::to_string(Statuses[s]) : std::string("other")) + "\"} " + std::to_string(n) + "\n";
        }
    BatchSizes.Write(out, "vantor_scores_submit_batch_size");
    CommitSeconds.Write(out, "vantor_scores_commit_seconds");
    out += "# TYPE vantor_scores_wal_bytes gauge\nvantor_scores_wal_bytes " + std::to_string(walBytes()) + "\n";
    out += "# TYPE vantor_scores_open_connections gauge\nvantor_scores_open_connections " +
           std::to_string(OpenConnections.load()) + "\n";
    out += "# TYPE vantor_scores_refused_connections_total counter\nvantor_scores_refused_connections_total " +
           std::to_string(RefusedConnections.load()) + "\n";
    return out;
}

// Write is defined in a .cpp, so a Histogram of another size needs its own line here to link.
template class Histogram<13>;
template class Histogram<10>;

} // namespace vantor::scores_server
