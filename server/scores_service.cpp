/*
 * Turns one HTTP request into one answer. Handle passes the request to Route, which checks path,
 * keys, query and body and returns either a refusal or owned copies of what was asked. Submits
 * then take a token from the rate limiter and go to the group committer, whose outcome becomes the
 * answer. Fetches read the store, on the calling thread when it answers from memory and otherwise
 * on a small WorkerPool, so a slow database cannot hold the caller. Every path ends in the `done`
 * callback, which may run after Handle has returned.
 */
#include "server/scores_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "server/buffer_pool.h"
#include "server/group_committer.h"

namespace vantor::scores_server {

namespace {
using Json = nlohmann::json;

// Value of one hex digit in either case, or -1 for any other character, so callers test for a
// negative before combining digits: 'c' gives 12, 'g' gives -1.
int HexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The body is built from a.Reason because `reason` has been moved from by then. Going through Json
// escapes the text, giving for example {"error":"no such path"}. Cacheable keeps its default of
// false, so a refusal is not marked for a proxy to keep.
Answer Refusal(int status, std::string reason, RouteKind kind = RouteKind::Other)
{
    Answer a;
    a.Status = status;
    a.Reason = std::move(reason);
    a.Body = Json{{"error", a.Reason}}.dump();
    a.Kind = kind;
    return a;
}

// Routed::What already defaults to Refused, so filling in Refusal is enough for Handle to send it.
Routed Refuse(int status, std::string reason, RouteKind kind = RouteKind::Other)
{
    Routed r;
    r.Refusal = Refusal(status, std::move(reason), kind);
    return r;
}

// Splits at '/' into at most `N` parts; false when there are more.
template <size_t N>
bool Split(std::string_view path, std::string_view (&parts)[N], size_t& count)
{
    // Empty parts count too: "/a/b" gives "", "a" and "b", and a trailing slash adds one more
    // empty part. The parts are views into `path` and live no longer than it does.
    count = 0;
    size_t start = 0;
    for (;;) {
        // Tested before a part is written, so part N + 1 is reported rather than stored past the
        // end of the array.
        if (count == N) return false;
        const size_t slash = path.find('/', start);
        parts[count++] = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// A JSON array of strings, as level_ids holds, without building a document. The status is 0 when
// it parsed, else the reason is set.
bool ParseIdList(std::string_view text, std::vector<std::string>& ids, std::string& reason)
{
    size_t i = 0;
    auto space = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    };
    auto notArray = [&] {
        reason = "level_ids is not a JSON array";
        return false;
    };
    // Reads exactly four hex digits from `at` without moving `i`; fewer than four characters left,
    // or one that is not a digit, fails.
    auto hex4 = [&](size_t at, unsigned& out) {
        if (at + 4 > text.size()) return false;
        out = 0;
        for (size_t k = at; k < at + 4; ++k) {
            const int v = HexDigit(text[k]);
            if (v < 0) return false;
            out = out * 16 + unsigned(v);
        }
        return true;
    };
    space();
    if (i >= text.size() || text[i] != '[') return notArray();
    ++i;
    space();
    // An empty array is accepted and leaves `ids` empty. It is handled here because the loop below
    // demands an id after '[' and after each comma.
    if (i < text.size() && text[i] == ']') {
        ++i;
    } else {
        for (;;) {
            space();
            if (i >= text.size()) return notArray();
            if (text[i] != '"') {
                // Anything else that is valid JSON is a wrong type; the full parser tells which.
                reason = Json::accept(text) ? "a level id is not a string" : "level_ids is not a JSON array";
                return false;
            }
            // Checked at the opening quote of the next id, so exactly 200 pass and the 201st is
            // refused before it is stored. The count relies on `ids` being empty on entry.
            if (ids.size() == MaxLevelIds) {
                reason = "more than 200 level ids";
                return false;
            }
            std::string& id = ids.emplace_back();
            // Starts on the first character after the opening quote. Each branch must leave `i` on
            // the last character it used, since the loop's own ++i then steps past it.
            for (++i;; ++i) {
                if (i >= text.size()) return notArray();
                const char c = text[i];
                if (c == '"') break;
                // JSON allows control characters in a string only as escapes. Bytes from 0x80 up
                // are copied as they are.
                if (static_cast<unsigned char>(c) < 0x20) return notArray();
                if (c != '\\') {
                    // A run of plain characters in one go: most ids are nothing else.
                    size_t end = i + 1;
                    while (end < text.size() && text[end] != '"' && text[end] != '\\' &&
                           static_cast<unsigned char>(text[end]) >= 0x20)
                        ++end;
                    id.append(text.data() + i, end - i);
                    // One before the end of the run: the loop's ++i then lands on the quote,
                    // backslash or control character that stopped it.
                    i = end - 1;
                    continue;
                }
                if (++i >= text.size()) return notArray();
                switch (text[i]) {
                case '"': id += '"'; break;
                case '\\': id += '\\'; break;
                case '/': id += '/'; break;
                case 'b': id += '\b'; break;
                case 'f': id += '\f'; break;
                case 'n': id += '\n'; break;
                case 'r': id += '\r'; break;
                case 't': id += '\t'; break;
                case 'u': {
                    unsigned code = 0;
                    if (!hex4(i + 1, code) || (code >= 0xD800 && code <= 0xDFFF)) return notArray(); // no level id needs a pair
                    // From 'u' to the last of the four digits; the loop steps past that one.
                    i += 4;
                    // Writes the code point as one, two or three bytes of UTF-8. 0xE9 takes the
                    // second branch and becomes C3 A9; 0x20AC takes the third and becomes E2 82
                    // AC. Four digits stop at 0xFFFF, so no four-byte form is needed.
                    if (code < 0x80) {
                        id += char(code);
                    } else if (code < 0x800) {
                        id += char(0xC0 | (code >> 6));
                        id += char(0x80 | (code & 0x3F));
                    } else {
                        id += char(0xE0 | (code >> 12));
                        id += char(0x80 | ((code >> 6) & 0x3F));
                        id += char(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default: return notArray();
                }
            }
            ++i;
            space();
            if (i < text.size() && text[i] == ',') {
                ++i;
                // Back to the top, where another quote is required; in ["a",] the ']' found there
                // is refused as not a JSON array.
                continue;
            }
            if (i < text.size() && text[i] == ']') {
                ++i;
                break;
            }
            return notArray();
        }
    }
    space();
    // Only white space may follow the closing bracket, so ["a"]x is refused.
    if (i != text.size()) return notArray();
    return true;
}
} // namespace

bool SameKey(std::string_view given, std::string_view expected)
{
    // Every byte of the expected key is compared whatever the given one holds.
    unsigned difference = given.size() != expected.size();
    // Runs over the expected key, reading 0 where the given one is too short. The sizes compared
    // above settle the rest: a longer key with the right beginning, or one that lacks only a final
    // zero byte, still differs.
    for (size_t i = 0; i < expected.size(); ++i)
        difference |= unsigned(static_cast<unsigned char>(i < given.size() ? given[i] : 0) ^
                               static_cast<unsigned char>(expected[i]));
    return difference == 0;
}

bool DecodeQueryInto(std::string_view text, std::string& out)
{
    // Sized once up front so that the loop can write through a plain pointer without growing the
    // string; line by line, `to` never overtakes `at`. On a false return `out` holds a partial
    // result and must not be used.
    out.resize(text.size()); // never longer than the text
    char* to = out.data();
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        const char c = *at;
        if (c == '+') {
            *to++ = ' ';
            ++at;
        } else if (c != '%') {
            *to++ = c;
            ++at;
        } else {
            // An escape needs the '%' and two more characters, so a text ending in "%4" is broken.
            if (end - at < 3) return false;
            const int hi = HexDigit(at[1]), lo = HexDigit(at[2]);
            if (hi < 0 || lo < 0) return false;
            *to++ = char(hi * 16 + lo);
            at += 3;
        }
    }
    // Cuts off the unused tail: %5B%22a%22%5D is 13 characters and decodes to the 5 of ["a"].
    out.resize(size_t(to - out.data()));
    return true;
}

std::optional<std::string> DecodeQueryText(std::string_view text)
{
    std::string out;
    if (!DecodeQueryInto(text, out)) return std::nullopt;
    return out;
}

Routed Route(const Request& request, const std::string& applicationKey, const std::string& accessKey,
             const Catalogue& catalogue)
{
    // Without a '?' the position is npos and substr takes the whole target as the path. The path
    // is not percent-decoded, so the keys in it are compared as sent.
    const size_t question = request.Target.find('?');
    const std::string_view path = request.Target.substr(0, question);
    const std::string_view query = question == std::string_view::npos ? std::string_view() : request.Target.substr(question + 1);
    if (path == "/health") {
        if (request.Method != "GET") return Refuse(405, "the health check is a GET", RouteKind::Health);
        Routed r;
        r.What = Routed::Kind::Health;
        return r;
    }
    if (path == "/metrics") {
        if (request.Method != "GET") return Refuse(405, "the metrics are a GET", RouteKind::Metrics);
        Routed r;
        r.What = Routed::Kind::Metrics;
        return r;
    }
    // The expected form is /application/access/services/AverageScoreService/operation. Its leading
    // slash makes the first of the six parts empty.
    std::string_view parts[6];
    size_t count = 0;
    if (!Split(path, parts, count) || count != 6 || !parts[0].empty() || parts[3] != "services" ||
        parts[4] != "AverageScoreService")
        return Refuse(404, "no such path");
    // Both keys are always compared, so the time taken tells nothing about either.
    const bool appOk = SameKey(parts[1], applicationKey);
    const bool accessOk = SameKey(parts[2], accessKey);
    const std::string_view operation = parts[5];
    // Worked out before the keys are judged, so that even a 401 carries the operation it was meant
    // for. An unknown operation gets its 404 only after both keys match.
    const RouteKind kind = operation == "fetchscores" ? RouteKind::Fetch : operation == "submitscore" ? RouteKind::Submit : RouteKind::Other;
    if (!appOk || !accessOk) return Refuse(401, "wrong application or access key", kind);

    if (kind == RouteKind::Fetch) {
        if (request.Method != "GET") return Refuse(405, "fetchscores is a GET", kind);
        // Decoded into the thread's own buffer: a fetch allocates nothing for its query.
        thread_local std::string value;
        bool found = false;
        size_t start = 0;
        while (start <= query.size()) {
            // The query is cut at '&' and '=' before decoding, so an id may contain either one as
            // %26 or %3D. Parameters with other names are ignored.
            const size_t amp = query.find('&', start);
            const std::string_view part = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
            const size_t eq = part.find('=');
            if (eq != std::string_view::npos && part.substr(0, eq) == "level_ids") {
                if (found) return Refuse(400, "level_ids given twice", kind);
                found = true;
                if (!DecodeQueryInto(part.substr(eq + 1), value)) return Refuse(400, "a broken escape in the query", kind);
            }
            if (amp == std::string_view::npos) break;
            start = amp + 1;
        }
        if (!found) return Refuse(400, "no level_ids in the query", kind);
        Routed r;
        r.What = Routed::Kind::Fetch;
        // Two quotes an id: room for all of them at once.
        r.LevelIds.reserve(std::min(MaxLevelIds, size_t(std::count(value.begin(), value.end(), '"')) / 2 + 1));
        std::string reason;
        // The ids are copied into r.LevelIds, so nothing refers to `value` when this thread's next
        // fetch overwrites it.
        if (!ParseIdList(value, r.LevelIds, reason)) return Refuse(400, reason, kind);
        return r;
    }
    if (kind == RouteKind::Submit) {
        if (request.Method != "POST") return Refuse(405, "submitscore is a POST", kind);
        if (request.Body.size() > MaxBodyBytes) return Refuse(413, "the body is larger than 16 KiB", kind);
        // With exceptions turned off, broken JSON comes back as a discarded value, tested on the
        // next line.
        Json body = Json::parse(request.Body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) return Refuse(400, "the body is not a JSON object", kind);
        auto id = body.find("LevelId");
        auto score = body.find("Score");
        // A score written as 5.0 is a floating-point number to the parser and is refused here,
        // like a missing one.
        if (id == body.end() || !id->is_string() || score == body.end() || !score->is_number_integer())
            return Refuse(400, "the body needs a LevelId text and a whole Score", kind);
        const std::string levelId = id->get<std::string>();
        // The perfect score is the lowest one accepted. If it is 12, then 12 passes while 11 and
        // 100001 are refused.
        const std::optional<int32_t> perfect = catalogue.PerfectScore(levelId);
        if (!perfect) return Refuse(422, "unknown level", kind);
        // Out-of-range integers are refused before they are narrowed.
        const bool huge = score->is_number_unsigned() && score->get<uint64_t>() > uint64_t(MaxScore);
        // Read as signed, an unsigned 18446744073709551615 would turn into -1; `huge` catches such
        // values first and the 0 is just a placeholder.
        const int64_t value = huge ? 0 : score->get<int64_t>();
        if (huge || value < *perfect || value > MaxScore) return Refuse(422, "impossible score for the level", kind);
        Routed r;
        r.What = Routed::Kind::Submit;
        r.Score = {levelId, int32_t(value)};
        return r;
    }
    return Refuse(404, "no such operation");
}

WorkerPool::WorkerPool(int count)
{
    // The threads use the mutex, condition and queue through `this` at once, so those must be
    // constructed before the first thread starts.
    for (int i = 0; i < count; ++i)
        threads.emplace_back([this] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(mutex);
                    wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                    // Woken with an empty queue means the pool is stopping. While jobs remain they
                    // are still taken, so everything posted before the stop gets run.
                    if (jobs.empty()) return;
                    job = std::move(jobs.front());
                    jobs.pop_front();
                }
                // Runs with the lock released, so other workers can take jobs and Post does not
                // wait for this one. A job must catch its own exceptions: one that escapes ends
                // the process.
                job();
            }
        });
}

WorkerPool::~WorkerPool()
{
    {
        // Set under the lock, or a worker that has just found nothing to do could miss the
        // notification before it sleeps, and join would wait forever.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (auto& t : threads) t.join();
}

void WorkerPool::Post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

// The catalogue, store, committer, rate limiter and metrics are kept by reference or pointer and
// must outlive the service. The callback given to AnswerOnly captures `this`, so it may be called
// only while the service exists.
ScoresService::ScoresService(std::string app, std::string access, const Catalogue& c, IScoreStore& s, GroupCommitter& g,
                             RateLimiter& r, Metrics* m)
    : applicationKey(std::move(app)), accessKey(std::move(access)), catalogue(c), store(s), committer(g), rateLimiter(r),
      metrics(m)
{
    // A database that stalls holds these threads, never the network's: /health still answers.
    if (!store.FetchesFromMemory()) fetchers.emplace(4);
    else store.AnswerOnly([this](std::string_view id) { return catalogue.PerfectScore(id).has_value(); });
}

void ScoresService::Fetch(const std::vector<std::string>& levelIds, const std::function<void(Answer)>& done)
{
    // Levels the game does not have are absent, as are levels without scores yet.
    thread_local std::vector<std::string_view> known;
    // The views left from this thread's previous fetch may point at freed strings. Clearing drops
    // them but keeps the capacity.
    known.clear();
    // A store answering from memory already leaves them out.
    for (const std::string& id : levelIds)
        if (memoryFetches || catalogue.PerfectScore(id)) known.push_back(id);
    Answer answer;
    answer.Kind = RouteKind::Fetch;
    try {
        answer.Body = BufferPool::Take();
        // An estimate of 100 bytes a level plus the two brackets, 302 for three levels; longer
        // text just grows the buffer.
        answer.Body.reserve(2 + 100 * known.size());
        answer.Body += '[';
        answer.Tag = store.AppendFetchJson(known, answer.Body);
        answer.Body += ']';
        answer.Cacheable = true;
    } catch (const StoreError& e) {
        LogLimited(LogKind::StorageFailure, std::string("fetch failed: ") + e.what());
        // Replaces the whole answer, so a half-written array is not sent. The database's own
        // message goes to the log, and the client gets only the general reason.
        answer = Refusal(503, "storage unavailable", RouteKind::Fetch);
    }
    // Outside the try block, so an exception thrown by the callback cannot lead to a second
    // answer.
    done(std::move(answer));
}

void ScoresService::Handle(const Request& request, std::function<void(Answer)> done)
{
    // Routing comes first, so only a submit that passed every check spends a token; fetches and
    // refused requests cost the address nothing.
    Routed routed = Route(request, applicationKey, accessKey, catalogue);
    if (routed.What == Routed::Kind::Submit && !rateLimiter.Allow(request.Peer))
        routed = Refuse(429, "too many submits", RouteKind::Submit);
    switch (routed.What) {
    case Routed::Kind::Refused:
        done(std::move(routed.Refusal));
        return;
    case Routed::Kind::Health:
        done({200, R"({"status":"ok"})", "", RouteKind::Health});
        return;
    case Routed::Kind::Metrics: {
        // Without a Metrics object the answer is still a 200, with an empty body.
        Answer a{200, metrics ? metrics->Text([this] { return store.WalBytes(); }) : std::string(), "", RouteKind::Metrics};
        a.ContentType = "text/plain; version=0.0.4";
        done(std::move(a));
        return;
    }
    case Routed::Kind::Fetch:
        if (!fetchers) return Fetch(routed.LevelIds, done);
        // The ids and the callback move into the job because `routed` and `done` are gone once
        // Handle returns, possibly before a worker starts.
        fetchers->Post([this, ids = std::move(routed.LevelIds), done = std::move(done)] { Fetch(ids, done); });
        return;
    case Routed::Kind::Submit:
        // The callback owns `done` and uses nothing of the request. Stored answers with the
        // level's new totals, Full is the client's 422, and Failed is a 503.
        committer.Submit(std::move(routed.Score), [done = std::move(done)](const SubmitOutcome& outcome) {
            switch (outcome.What) {
            case SubmitOutcome::Kind::Stored: done({200, TotalsJson(outcome.Totals), "", RouteKind::Submit}); break;
            case SubmitOutcome::Kind::Full: done(Refusal(422, "the level's totals are full", RouteKind::Submit)); break;
            case SubmitOutcome::Kind::Failed: done(Refusal(503, "not stored", RouteKind::Submit)); break;
            }
        });
        return;
    }
}

} // namespace vantor::scores_server
