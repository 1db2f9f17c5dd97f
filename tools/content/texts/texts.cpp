/*
 * Loads per-language text files and a themes file into one TextSources value, then checks it,
 * extends it and turns it into output. LoadTextSources stops at the first failure and returns
 * nothing, while CheckTextSources goes on and gathers its findings as strings. AddKey edits the
 * per-language lists in place, so it has to run before BuildLocalisedText or FontCharacters if
 * they are to see the added keys. Those two only read Texts, so theme and flavour strings reach
 * them through AddKey alone.
 */
#include "tools/content/texts/texts.h"

#include "engine/core/utf8.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vantor::content {
namespace {

using Json = nlohmann::ordered_json;
using spectrel::localisation::AllCountryCodes;
using spectrel::localisation::ToString;

std::optional<Json> ReadJsonFile(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The last argument turns exceptions off, so bad input comes back as a discarded value. An
    // empty file also ends here, because an empty string is not valid JSON.
    Json json = Json::parse(buffer.str(), nullptr, false);
    if (json.is_discarded()) {
        if (error) *error = path + " is not valid JSON";
        return std::nullopt;
    }
    return json;
}

// Entries read before a bad one stay in out, so a caller must drop the result when this returns
// false, as both calls in LoadTextSources do.
bool ReadLanguageTexts(const Json& json, LanguageTexts& out, const std::string& where, std::string* error)
{
    if (!json.is_object()) {
        if (error) *error = where + " is not an object of languages";
        return false;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        auto code = spectrel::localisation::CountryCodeFromString(it.key());
        if (!code || !it.value().is_string()) {
            if (error) *error = where + ": bad entry " + it.key();
            return false;
        }
        out[*code] = it.value().get<std::string>();
    }
    return true;
}

} // namespace

std::optional<TextSources> LoadTextSources(const std::string& folder, std::string* error)
{
    TextSources sources;
    for (CountryCode code : AllCountryCodes()) {
        const std::string path = folder + "/" + ToString(code) + ".json";
        auto json = ReadJsonFile(path, error);
        if (!json) return std::nullopt;
        if (!json->is_object()) {
            if (error) *error = path + " is not an object";
            return std::nullopt;
        }
        // Taking the reference creates the language's entry even when the object is empty.
        // CheckTextSources then reports its keys as missing rather than the language as having no
        // texts.
        auto& texts = sources.Texts[code];
        // ordered_json iterates in file order, which the vector keeps. Plain nlohmann::json would
        // give the keys sorted.
        for (auto it = json->begin(); it != json->end(); ++it) {
            if (!it.value().is_string()) {
                if (error) *error = path + ": " + it.key() + " is not text";
                return std::nullopt;
            }
            texts.emplace_back(it.key(), it.value().get<std::string>());
        }
    }
    const std::string themesPath = folder + "/themes.json";
    auto themes = ReadJsonFile(themesPath, error);
    if (!themes) return std::nullopt;
    // On a value that is not an object find returns end(), so both lookups can come before the
    // type test.
    auto packs = themes->find("packThemes");
    auto flavours = themes->find("clusterFlavours");
    if (!themes->is_object() || packs == themes->end() || !packs->is_array() || flavours == themes->end() ||
        !flavours->is_array()) {
        if (error) *error = themesPath + " needs the arrays packThemes and clusterFlavours";
        return std::nullopt;
    }
    for (size_t i = 0; i < packs->size(); ++i) {
        const Json& entry = (*packs)[i];
        const std::string where = themesPath + " packThemes[" + std::to_string(i) + "]";
        PackTheme theme;
        // The order of these tests matters: entry is const, and indexing a const object with an
        // absent key is undefined, so contains must come first.
        if (!entry.is_object() || !entry.contains("title") || !entry.contains("body") ||
            !ReadLanguageTexts(entry["title"], theme.Title, where + ".title", error) ||
            !ReadLanguageTexts(entry["body"], theme.Body, where + ".body", error)) {
            // ReadLanguageTexts has already written a more exact reason if it failed, and this
            // keeps it. The test relies on the caller passing in an empty string.
            if (error && error->empty()) *error = where + " needs title and body";
            return std::nullopt;
        }
        sources.PackThemes.push_back(std::move(theme));
    }
    for (size_t i = 0; i < flavours->size(); ++i) {
        LanguageTexts texts;
        if (!ReadLanguageTexts((*flavours)[i], texts, themesPath + " clusterFlavours[" + std::to_string(i) + "]", error))
            return std::nullopt;
        sources.ClusterFlavours.push_back(std::move(texts));
    }
    return sources;
}

std::vector<std::string> CheckTextSources(const TextSources& sources)
{
    std::vector<std::string> problems;
    // The union of keys over the languages, so no language serves as the reference: a key found in
    // just one is reported as missing from the others.
    std::set<std::string> allKeys;
    std::map<CountryCode, std::set<std::string>> keysOf;
    for (CountryCode code : AllCountryCodes()) {
        auto it = sources.Texts.find(code);
        if (it == sources.Texts.end()) {
            problems.push_back(ToString(code) + ": no texts");
            // The language still takes part in the loop over allKeys below. If the others hold 3
            // keys, it yields 4 problems: this one and 3 missing keys.
            continue;
        }
        for (const auto& [key, value] : it->second) {
            if (!keysOf[code].insert(key).second) problems.push_back(ToString(code) + ": key " + key + " appears twice");
            if (value.empty()) problems.push_back(ToString(code) + ": key " + key + " is empty");
            allKeys.insert(key);
        }
    }
    for (const std::string& key : allKeys)
        for (CountryCode code : AllCountryCodes())
            if (!keysOf[code].count(key)) problems.push_back(ToString(code) + ": key " + key + " is missing");

    auto checkAll = [&](const LanguageTexts& texts, const std::string& where) {
        for (CountryCode code : AllCountryCodes()) {
            auto it = texts.find(code);
            if (it == texts.end() || it->second.empty()) problems.push_back(where + ": " + ToString(code) + " is missing");
        }
    };
    for (size_t i = 0; i < sources.PackThemes.size(); ++i) {
        checkAll(sources.PackThemes[i].Title, "pack theme " + std::to_string(i) + " title");
        checkAll(sources.PackThemes[i].Body, "pack theme " + std::to_string(i) + " body");
    }
    for (size_t i = 0; i < sources.ClusterFlavours.size(); ++i)
        checkAll(sources.ClusterFlavours[i], "cluster flavour " + std::to_string(i));
    return problems;
}

void AddKey(TextSources& sources, const std::string& key, const LanguageTexts& texts)
{
    for (const auto& [code, value] : texts) {
        // Creates the language's list if there is none yet. Languages absent from texts are left
        // untouched.
        auto& list = sources.Texts[code];
        bool replaced = false;
        for (auto& entry : list)
            if (entry.first == key) {
                // A replaced entry keeps its position, so the file order survives; only new keys
                // go to the end.
                entry.second = value;
                replaced = true;
            }
        if (!replaced) list.emplace_back(key, value);
    }
}

spectrel::localisation::LocalisedText BuildLocalisedText(const TextSources& sources, CountryCode code)
{
    spectrel::localisation::LocalisedText set;
    set.Language = ToString(code);
    auto it = sources.Texts.find(code);
    // A language without texts gives a set with its Language filled in and no strings, not an
    // error.
    if (it == sources.Texts.end()) return set;
    for (const auto& [key, value] : it->second)
        set.StringValues.push_back({key, value, key.substr(0, key.find('_'))});
    return set;
}

std::u32string FontCharacters(const TextSources& sources)
{
    std::set<char32_t> chars;
    // 0x7F is left out because it is the delete control character, which leaves 95 characters.
    for (char32_t c = 0x20; c < 0x7F; ++c) chars.insert(c);
    // The dash for no count, the header's back mark, the heart, the credits' dash.
    for (char32_t c : std::u32string_view(U"\u2013\u2014\u2039\u2665")) chars.insert(c);
    for (const auto& [code, texts] : sources.Texts)
        for (const auto& [key, value] : texts)
            for (char32_t c : engine::DecodeUtf8(value + engine::ToUpperUtf8(value)))
                if (c >= 0x20) chars.insert(c);
    return std::u32string(chars.begin(), chars.end());
}

} // namespace vantor::content
