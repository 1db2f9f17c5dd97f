/*
 * Turns a parsed HTTP request into a JSON answer. Route decides from the request, the keys and the
 * catalogue alone whether to refuse it, report health, fetch totals or count a score; it touches
 * neither the store nor the log. Handle then applies the rate limit to submits and carries out the
 * decision. Refusals, health checks and fetches are answered before Handle returns, while a submit
 * goes to the committer and is answered through its callback.
 */
#include "server/scores_service.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

#include "server/group_committer.h"

namespace vantor::scores_server {

namespace {
using Json = nlohmann::json;

// Leaves What at its default, which Handle has to see as Refused. The reason is kept beside the
// JSON body for the log.
Routed Refuse(int status, std::string reason)
{
    Routed r;
    r.Refusal.Status = status;
    r.Refusal.Reason = std::move(reason);
    r.Refusal.Body = Json{{"error", r.Refusal.Reason}}.dump();
    return r;
}

// Keeps empty parts: "/a/b" gives "", "a" and "b". A valid service path therefore has six parts,
// the first one empty.
std::vector<std::string> Split(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        // Without a further slash the length is larger than the rest, and substr then takes
        // everything left.
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}
} // namespace

bool SameKey(const std::string& given, const std::string& expected)
{
    // Every byte of the expected key is compared whatever the given one holds.
    unsigned difference = given.size() != expected.size();
    // A longer key that begins with the expected one shows no difference in this loop; the length
    // comparison above catches it.
    for (size_t i = 0; i < expected.size(); ++i)
        difference |= unsigned(static_cast<unsigned char>(i < given.size() ? given[i] : 0) ^
                               static_cast<unsigned char>(expected[i]));
    return difference == 0;
}

// Decodes one query value, or returns none for a broken escape: "%41" gives 4 * 16 + 1 = 65, the
// letter A, while "%4" and "%zz" are refused.
std::optional<std::string> DecodeQueryText(const std::string& text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += char(hi * 16 + lo);
            // Skips the two digits; the loop itself steps over the percent sign.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The order of the checks decides the answer: health needs no keys, a wrong path shape gives 404
// before the keys are looked at, and an operation is only examined after both keys match.
Routed Route(const Request& request, const std::string& applicationKey, const std::string& accessKey,
             const Catalogue& catalogue)
{
    const size_t question = request.Target.find('?');
    const std::string path = request.Target.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : request.Target.substr(question + 1);
    if (path == "/health") {
        if (request.Method != "GET") return Refuse(405, "the health check is a GET");
        Routed r;
        r.What = Routed::Kind::Health;
        return r;
    }
    const std::vector<std::string> parts = Split(path);
    if (parts.size() != 6 || !parts[0].empty() || parts[3] != "services" || parts[4] != "AverageScoreService")
        return Refuse(404, "no such path");
    // Both keys are always compared, so the time taken tells nothing about either.
    const bool appOk = SameKey(parts[1], applicationKey);
    const bool accessOk = SameKey(parts[2], accessKey);
    if (!appOk || !accessOk) return Refuse(401, "wrong application or access key");
    const std::string& operation = parts[5];

    if (operation == "fetchscores") {
        if (request.Method != "GET") return Refuse(405, "fetchscores is a GET");
        std::optional<std::string> value;
        size_t start = 0;
        // The query may be empty or end in '&'; the last part is then empty and matches nothing.
        // Other parameters are ignored.
        while (start <= query.size()) {
            size_t amp = query.find('&', start);
            std::string part = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            const size_t eq = part.find('=');
            if (eq != std::string::npos && part.substr(0, eq) == "level_ids") {
                if (value) return Refuse(400, "level_ids given twice");
                value = DecodeQueryText(part.substr(eq + 1));
                if (!value) return Refuse(400, "a broken escape in the query");
            }
            if (amp == std::string::npos) break;
            start = amp + 1;
        }
        if (!value) return Refuse(400, "no level_ids in the query");
        // With exceptions switched off, malformed JSON gives a discarded value instead of
        // throwing.
        Json ids = Json::parse(*value, nullptr, false);
        if (ids.is_discarded() || !ids.is_array()) return Refuse(400, "level_ids is not a JSON array");
        // Limits the work of one fetch before any id is copied. An empty array is accepted.
        if (ids.size() > MaxLevelIds) return Refuse(400, "more than 200 level ids");
        Routed r;
        r.What = Routed::Kind::Fetch;
        for (const Json& id : ids) {
            if (!id.is_string()) return Refuse(400, "a level id is not a string");
            r.LevelIds.push_back(id.get<std::string>());
        }
        return r;
    }
    if (operation == "submitscore") {
        if (request.Method != "POST") return Refuse(405, "submitscore is a POST");
        if (request.Body.size() > MaxBodyBytes) return Refuse(413, "the body is larger than 16 KiB");
        Json body = Json::parse(request.Body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) return Refuse(400, "the body is not a JSON object");
        auto id = body.find("LevelId");
        auto score = body.find("Score");
        // A number written as 5.0 is a float to the parser and is refused, as is an integer too
        // large for 64 bits.
        if (id == body.end() || !id->is_string() || score == body.end() || !score->is_number_integer())
            return Refuse(400, "the body needs a LevelId text and a whole Score");
        const std::string levelId = id->get<std::string>();
        // The perfect score is the lowest one accepted for the level, so a smaller value is
        // refused below.
        const std::optional<int32_t> perfect = catalogue.PerfectScore(levelId);
        if (!perfect) return Refuse(422, "unknown level");
        // Out-of-range integers are refused before they are narrowed.
        const bool huge = score->is_number_unsigned() && score->get<uint64_t>() > uint64_t(MaxScore);
        // The parser keeps non-negative integers as unsigned. One above the signed 64-bit range
        // would come out negative here, so huge values are replaced by 0 and refused by the flag.
        const int64_t value = huge ? 0 : score->get<int64_t>();
        if (huge || value < *perfect || value > MaxScore) return Refuse(422, "impossible score for the level");
        Routed r;
        r.What = Routed::Kind::Submit;
        r.Score = {levelId, int32_t(value)};
        return r;
    }
    return Refuse(404, "no such operation");
}

namespace {
// Appends a whole number, and a two-digit (or four-digit) field of a date.
void AppendNumber(std::string& out, long long value, int width = 0)
{
    // Room for the longest 64-bit number, 20 characters with its sign.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // With width 2, 7 becomes 07; a value that is already wide enough gets no zeros.
    for (int pad = width - int(end - digits); pad > 0; --pad) out += '0';
    out.append(digits, end);
}
} // namespace

std::string TotalsJson(const LevelTotals& t)
{
    // Written by hand, without the C library's time zone lock: a fetch writes twenty of these, and
    // it is the server's hottest path.
    std::string out = "{\"LevelId\":";
    // The JSON library adds the quotes and escapes the id; the other fields need no escaping.
    out += Json(t.LevelId).dump();
    out += ",\"ScoreCount\":";
    // Only the reported count is capped at the 32-bit maximum; the average still uses the full
    // one.
    AppendNumber(out, t.Count > INT32_MAX ? INT32_MAX : t.Count);
    out += ",\"AverageScore\":";
    AppendNumber(out, t.Average());
    // Days since 1970 to a civil date (H. Hinnant's algorithm).
    const long long seconds = t.UpdatedUnixMs / 1000;
    const long long days = seconds / 86400, secondOfDay = seconds % 86400;
    // Counts in 400-year eras of 146097 days whose years start on 1 March, which puts the leap day
    // last. For day 0, z is 719468, era 4 and doe 135080. The division works for times from 1970
    // on, where nothing is negative.
    const long long z = days + 719468, era = z / 146097, doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Continuing with day 0: yoe is 369, doy 306 and mp 10, counted from March as 0.
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they add one: 369 + 1600 + 1
    // = 1970, giving 1970-01-01.
    const long long year = yoe + era * 400 + (month <= 2);
    out += ",\"LastUpdateTime\":\"";
    AppendNumber(out, year, 4);
    out += '-';
    AppendNumber(out, month, 2);
    out += '-';
    AppendNumber(out, day, 2);
    out += 'T';
    // Second 3661 of a day gives 01:01:01.
    AppendNumber(out, secondOfDay / 3600, 2);
    out += ':';
    AppendNumber(out, secondOfDay / 60 % 60, 2);
    out += ':';
    AppendNumber(out, secondOfDay % 60, 2);
    out += "Z\"}";
    return out;
}

// May be called from any thread. The stamp is made before the lock is taken, so lines from two
// threads can appear slightly out of time order.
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

// Only the keys are owned; the other objects are held by reference and must outlive the service.
ScoresService::ScoresService(std::string app, std::string access, const Catalogue& c, IScoreStore& s, GroupCommitter& g,
                             RateLimiter& r)
    : applicationKey(std::move(app)), accessKey(std::move(access)), catalogue(c), store(s), committer(g), rateLimiter(r)
{
}

void ScoresService::Handle(const Request& request, std::function<void(Answer)> done)
{
    Routed routed = Route(request, applicationKey, accessKey, catalogue);
    // Asked only for submits that passed every check, so refused requests and fetches use up no
    // tokens.
    if (routed.What == Routed::Kind::Submit && !rateLimiter.Allow(request.Peer))
        routed = Routed{Routed::Kind::Refused, {429, Json{{"error", "too many submits"}}.dump(), "too many submits"}, {}, {}};
    switch (routed.What) {
    case Routed::Kind::Refused:
        // The method and operation only: the path holds the keys.
        LogLine("refused " + std::to_string(routed.Refusal.Status) + " " + request.Method + " from " + request.Peer +
                ": " + routed.Refusal.Reason);
        done(std::move(routed.Refusal));
        return;
    case Routed::Kind::Health:
        done({200, R"({"status":"ok"})", ""});
        return;
    case Routed::Kind::Fetch: {
        // Levels the game does not have are absent, as are levels without scores yet.
        std::vector<std::string> known;
        for (const std::string& id : routed.LevelIds)
            if (catalogue.PerfectScore(id)) known.push_back(id);
        try {
            std::string body = "[";
            for (const LevelTotals& t : store.Fetch(known)) {
                // Only the opening bracket is there before the first entry, so no comma precedes
                // it. No matches give [].
                if (body.size() > 1) body += ',';
                body += TotalsJson(t);
            }
            body += ']';
            done({200, std::move(body), ""});
        } catch (const StoreError& e) {
            LogLine(std::string("fetch failed: ") + e.what());
            done({503, R"({"error":"storage unavailable"})", "storage unavailable"});
        }
        return;
    }
    case Routed::Kind::Submit:
        // No totals means that the commit failed or the committer had already stopped; both give
        // 503. Submits for one level in the same batch all get the totals after the whole batch,
        // so an answer can include other players' scores.
        committer.Submit(routed.Score, [done](std::optional<LevelTotals> totals) {
            if (totals)
                done({200, TotalsJson(*totals), ""});
            else
                done({503, R"({"error":"not stored"})", "not stored"});
        });
        return;
    }
}

} // namespace vantor::scores_server
