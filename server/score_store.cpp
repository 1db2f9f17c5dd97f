#include "server/score_store.h"

#include <charconv>
#include <cstring>
#include <map>

namespace vantor::scores_server {

namespace {
// A JSON string: quotes, backslashes and control characters escaped.
void AppendJsonText(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 1];
            out += hex[c & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}
} // namespace


std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>> AggregateByLevel(const std::vector<Submission>& batch)
{
    std::map<std::string, std::pair<int64_t, int64_t>> byLevel; // count, sum
    for (const Submission& s : batch) {
        // A new level starts at zero for both. Scores A 50, B 20, A 70 give A (2, 120) and B (1,
        // 20).
        auto& [count, sum] = byLevel[s.LevelId];
        ++count;
        sum += s.Score;
    }
    return {byLevel.begin(), byLevel.end()};
}

namespace {
// Appends a whole number, and a two-digit (or four-digit) field of a date.
void AppendNumber(std::string& out, long long value, int width = 0)
{
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (int pad = width - int(end - digits); pad > 0; --pad) out += '0';
    out.append(digits, end);
}
} // namespace

std::string TotalsJson(const LevelTotals& t)
{
    // Written by hand, without the C library's time zone lock: a fetch writes twenty of these, and
    // it is the server's hottest path.
    std::string out;
    // One allocation; grown append by append the text took three, for every submit answered.
    out.reserve(100 + t.LevelId.size());
    out += "{\"LevelId\":";
    AppendJsonText(out, t.LevelId);
    out += ",\"ScoreCount\":";
    AppendNumber(out, t.Count > INT32_MAX ? INT32_MAX : t.Count);
    out += ",\"AverageScore\":";
    AppendNumber(out, t.Average());
    // Days since 1970 to a civil date (H. Hinnant's algorithm).
    const long long seconds = t.UpdatedUnixMs / 1000;
    const long long days = seconds / 86400, secondOfDay = seconds % 86400;
    const long long z = days + 719468, era = z / 146097, doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2);
    out += ",\"LastUpdateTime\":\"";
    AppendNumber(out, year, 4);
    out += '-';
    AppendNumber(out, month, 2);
    out += '-';
    AppendNumber(out, day, 2);
    out += 'T';
    AppendNumber(out, secondOfDay / 3600, 2);
    out += ':';
    AppendNumber(out, secondOfDay / 60 % 60, 2);
    out += ':';
    AppendNumber(out, secondOfDay % 60, 2);
    out += "Z\"}";
    return out;
}

uint64_t TextHash64(std::string_view text)
{
    // Eight bytes a step; the answers are short and hashed often.
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    for (; i < text.size(); ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 0xC4CEB9FE1A85EC53ull;
    return hash ^ (hash >> 29);
}

uint64_t IScoreStore::AppendFetchJson(const std::vector<std::string_view>& levelIds, std::string& out)
{
    const std::vector<LevelTotals> totals = Fetch({levelIds.begin(), levelIds.end()});
    uint64_t tag = 0;
    for (size_t i = 0; i < totals.size(); ++i) {
        if (i) out += ',';
        const std::string object = TotalsJson(totals[i]);
        out += object;
        tag = FragmentTag(tag, TextHash64(object));
    }
    return tag;
}

std::unique_ptr<IScoreStore> OpenStore(const std::string& spec, bool sqliteFlushEachCommit, int databaseTimeoutMs)
{
    if (spec.rfind("sqlite:", 0) == 0 && spec.size() > 7) return OpenSqliteStore(spec.substr(7), sqliteFlushEachCommit);
    if (spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0) return OpenPostgresStore(spec, databaseTimeoutMs);
    throw StoreError("--db needs sqlite:PATH or postgresql://...");
}

} // namespace vantor::scores_server
