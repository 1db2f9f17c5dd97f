#pragma once
// The scores protocol from the server's side, apart from the network: checks a request, answers a
// fetch from the store, queues a submit for the group commit. Refusals store nothing.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/catalogue.h"
#include "server/log_limiter.h"
#include "server/metrics.h"
#include "server/rate_limiter.h"
#include "server/score_store.h"

namespace vantor::scores_server {

class GroupCommitter;

inline constexpr size_t MaxBodyBytes = 16 * 1024;
inline constexpr size_t MaxLevelIds = 200;
inline constexpr int32_t MaxScore = 100000;

// Views into the network layer's request; they live until `done` is called.
struct Request {
    std::string_view Method; // "GET", "POST", ...
    std::string_view Target; // path and query as sent
    std::string_view Body;
    std::string Peer;        // the client's address, for the rate limit and the log
};

struct Answer {
    int Status = 200;
    std::string Body;   // JSON
    std::string Reason; // why it was refused, for the log; never holds a key
    RouteKind Kind = RouteKind::Other;
    bool Cacheable = false; // a fetch: a proxy may keep it for a while
    uint64_t Tag = 0;       // a cacheable answer's version, for its ETag
    std::string_view ContentType = "application/json"; // a literal; a copy would cost every answer an allocation
};

// What a request asks for, once its path, keys, query and body have been checked.
struct Routed {
    enum class Kind { Refused, Health, Metrics, Fetch, Submit } What = Kind::Refused;
    Answer Refusal;                    // Refused
    std::vector<std::string> LevelIds; // Fetch
    Submission Score;                  // Submit
};

// Keys compared in constant time.
bool SameKey(std::string_view given, std::string_view expected);
// Percent-decoding of query text ("+" is a space); none for a broken escape.
std::optional<std::string> DecodeQueryText(std::string_view text);
// The same into `out`, keeping its capacity; false for a broken escape.
bool DecodeQueryInto(std::string_view text, std::string& out);
// Checks everything but the rate; no side effects.
Routed Route(const Request& request, const std::string& applicationKey, const std::string& accessKey,
             const Catalogue& catalogue);

// Runs blocking store calls away from the network threads.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    void Post(std::function<void()> job);

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::vector<std::thread> threads;
};

class ScoresService {
public:
    ScoresService(std::string applicationKey, std::string accessKey, const Catalogue& catalogue, IScoreStore& store,
                  GroupCommitter& committer, RateLimiter& rateLimiter, Metrics* metrics = nullptr);

    // Answers at once, or later from another thread (a submit, or a fetch that waits for a
    // database); `done` is called exactly once.
    void Handle(const Request& request, std::function<void(Answer)> done);
    // Finishes the fetches waiting for the database; call once the network has stopped.
    void Stop() { fetchers.reset(); }

private:
    void Fetch(const std::vector<std::string>& levelIds, const std::function<void(Answer)>& done);

    std::string applicationKey;
    std::string accessKey;
    const Catalogue& catalogue;
    IScoreStore& store;
    GroupCommitter& committer;
    RateLimiter& rateLimiter;
    Metrics* metrics;
    std::optional<WorkerPool> fetchers; // only for a store that fetches from a database
    const bool memoryFetches = store.FetchesFromMemory();
};

} // namespace vantor::scores_server
