/*
 * Reads the service's JSON answers into average-score records and writes a submitted result as
 * JSON. ParseAnswer gets a tree from ParseTree, and FromTree checks and converts each record in
 * it. Bad input gives no value instead of an exception, and a record is taken whole or not at all.
 */
#include "lib/scores/average_score_data.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/json_depth.h"

namespace spectrel::scores {

namespace {
using Json = nlohmann::json;

// Folds only ASCII A-Z, independent of the locale; other bytes must match exactly.
bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The result points into `object` and is valid only while that tree lives. Keys are visited in
// sorted order, so with both "LEVELID" and "LevelId" present the former is found.
const Json* Member(const Json& object, std::string_view name)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (SameLetters(it.key(), name)) return &it.value();
    return nullptr;
}

std::optional<int32_t> Int32(const Json* value)
{
    if (!value || !value->is_number_integer()) return std::nullopt;
    // Unsigned values are range-checked as uint64_t first; read as int64_t, 18446744073709551615
    // would turn into -1 and pass the check below.
    if (value->is_number_unsigned()) {
        auto v = value->get<uint64_t>();
        if (v > uint64_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return int32_t(v);
    }
    auto v = value->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return int32_t(v);
}

std::optional<AverageScoreData> FromTree(const Json& tree)
{
    if (!tree.is_object()) return std::nullopt;
    const Json* id = Member(tree, "LevelId");
    auto count = Int32(Member(tree, "ScoreCount"));
    auto average = Int32(Member(tree, "AverageScore"));
    if (!id || !id->is_string() || !count || !average) return std::nullopt;
    AverageScoreData data;
    data.LevelId = id->get<std::string>();
    data.ScoreCount = *count;
    data.AverageScore = *average;
    // A missing or null time leaves the zero date-time, but one of the wrong type or format
    // rejects the record.
    if (const Json* time = Member(tree, "LastUpdateTime"); time && !time->is_null()) {
        if (!time->is_string()) return std::nullopt;
        auto parsed = utils::ParseIso8601(time->get<std::string>());
        if (!parsed) return std::nullopt;
        // Only a local time is shifted; any other keeps its ticks and is just labelled UTC.
        data.LastUpdateTime = parsed->Kind == utils::DateTimeKind::Local ? parsed->ToUniversalTime() : *parsed;
        data.LastUpdateTime.Kind = utils::DateTimeKind::Utc;
    }
    return data;
}

std::optional<Json> ParseTree(std::string_view text)
{
    if (engine::JsonNestingDepth(text) > engine::MaxJsonDepth) return std::nullopt;
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value.
    Json tree = Json::parse(text.begin(), text.end(), nullptr, false);
    if (tree.is_discarded()) return std::nullopt;
    return tree;
}
} // namespace

std::string LevelScore::ToJson() const
{
    nlohmann::ordered_json tree;
    tree["LevelId"] = LevelId;
    tree["Score"] = Score;
    return tree.dump();
}

template <>
std::optional<AverageScoreData> ParseAnswer<AverageScoreData>(std::string_view text)
{
    auto tree = ParseTree(text);
    return tree ? FromTree(*tree) : std::nullopt;
}

template <>
std::optional<std::vector<AverageScoreData>> ParseAnswer<std::vector<AverageScoreData>>(std::string_view text)
{
    auto tree = ParseTree(text);
    if (!tree || !tree->is_array()) return std::nullopt;
    std::vector<AverageScoreData> list;
    for (const Json& item : *tree) {
        auto data = FromTree(item);
        // One bad record rejects the whole list, while an empty array is a valid, empty list.
        if (!data) return std::nullopt;
        list.push_back(std::move(*data));
    }
    return list;
}

} // namespace spectrel::scores
