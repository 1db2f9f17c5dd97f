// The scores server's request checks: any method, path, query and body give an answer, never a
// crash, and nothing impossible gets through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/scores_service.h"

using namespace vantor::scores_server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Catalogue catalogue = [] {
        Catalogue c;
        c.Add("p001_1", 15);
        c.Add("p001_2", 0);
        return c;
    }();
    // Input: a method byte, then the target up to the first newline, then the body.
    if (size == 0) return 0;
    static const char* methods[] = {"GET", "POST", "PUT", "DELETE"};
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t newline = text.find('\n');
    // The request only views its texts: they live here for the whole call.
    const std::string target = (data[0] & 0x80) ? text.substr(0, newline) // the raw path, keys and all
                                                : "/APP/ACC/services/AverageScoreService/" + text.substr(0, newline);
    const std::string body = newline == std::string::npos ? "" : text.substr(newline + 1);
    Request request;
    request.Method = methods[data[0] % 4];
    request.Target = target;
    request.Body = body;
    Routed routed = Route(request, "APP", "ACC", catalogue);
    switch (routed.What) {
    case Routed::Kind::Submit: {
        auto perfect = catalogue.PerfectScore(routed.Score.LevelId);
        if (!perfect || routed.Score.Score < *perfect || routed.Score.Score > MaxScore) std::abort();
        break;
    }
    case Routed::Kind::Fetch:
        if (routed.LevelIds.size() > MaxLevelIds) std::abort();
        break;
    case Routed::Kind::Refused:
        if (routed.Refusal.Status < 400 || routed.Refusal.Status > 499 || routed.Refusal.Body.find("APP") != std::string::npos)
            std::abort();
        break;
    case Routed::Kind::Health:
    case Routed::Kind::Metrics:
        break;
    }
    DecodeQueryText(text);
    return 0;
}
