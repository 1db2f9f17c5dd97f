#pragma once
// The scores protocol from the server's side, apart from the network: checks a request, answers a
// fetch from the store, queues a submit for the group commit. Refusals store nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/catalogue.h"
#include "server/rate_limiter.h"
#include "server/score_store.h"

namespace vantor::scores_server {

class GroupCommitter;

inline constexpr size_t MaxBodyBytes = 16 * 1024;
inline constexpr size_t MaxLevelIds = 200;
inline constexpr int32_t MaxScore = 100000;

struct Request {
    std::string Method; // "GET", "POST", ...
    std::string Target; // path and query as sent
    std::string Body;
    std::string Peer;   // the client's address, for the rate limit and the log
};

struct Answer {
    int Status = 200;
    std::string Body;   // JSON
    std::string Reason; // why it was refused, for the log; never holds a key
};

// What a request asks for, once its path, keys, query and body have been checked.
struct Routed {
    enum class Kind { Refused, Health, Fetch, Submit } What = Kind::Refused;
    Answer Refusal;                     // Refused
    std::vector<std::string> LevelIds; // Fetch
    Submission Score;                  // Submit
};

// Keys compared in constant time.
bool SameKey(const std::string& given, const std::string& expected);
// Percent-decoding of query text ("+" is a space); none for a broken escape.
std::optional<std::string> DecodeQueryText(const std::string& text);
// Checks everything but the rate; no side effects.
Routed Route(const Request& request, const std::string& applicationKey, const std::string& accessKey,
             const Catalogue& catalogue);
// {"LevelId":..,"ScoreCount":..,"AverageScore":..,"LastUpdateTime":"...Z"}
std::string TotalsJson(const LevelTotals& totals);

class ScoresService {
public:
    ScoresService(std::string applicationKey, std::string accessKey, const Catalogue& catalogue, IScoreStore& store,
                  GroupCommitter& committer, RateLimiter& rateLimiter);

    // Answers at once, or later from the committer thread for a submit; `done` is called exactly once.
    // Every refusal is logged once, without the keys.
    void Handle(const Request& request, std::function<void(Answer)> done);

private:
    std::string applicationKey;
    std::string accessKey;
    const Catalogue& catalogue;
    IScoreStore& store;
    GroupCommitter& committer;
    RateLimiter& rateLimiter;
};

// One line on stderr, with the time; thread-safe.
void LogLine(const std::string& line);

} // namespace vantor::scores_server
