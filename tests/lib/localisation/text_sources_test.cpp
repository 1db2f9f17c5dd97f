// The shipped text sources: every key the game looks up exists, translated, in every language.
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lib/localisation/country_code.h"

using namespace spectrel::localisation;
using Json = nlohmann::ordered_json;

namespace {

// A missing file leaves the buffer empty, and parsing with exceptions off turns empty or malformed
// text into a discarded value instead of throwing. Callers must therefore check is_object() before
// using the result, which both tests do with an ASSERT.
Json ReadSource(const std::string& file)
{
    std::ifstream in(std::string(VANTOR_SOURCE_DIR) + "/tools/content/texts/" + file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Json::parse(buffer.str(), nullptr, false);
}

// Lists the keys by hand and builds the numbered and combined ones in loops. A key missing from
// this list is still compared between languages, but nothing then demands that the English source
// has it.
std::vector<std::string> KeysTheGameUses()
{
    std::vector<std::string> keys = {
        "menu_title_dream", "menu_title_dream_first", "menu_play", "menu_replay", "menu_continue",
        "menu_cluster_locked_title", "menu_cluster_locked_body", "popup_hint_title", "popup_hint_body",
        "popup_game_restart", "popup_game_restart_body", "popup_game_abandon", "popup_secret_title", "popup_secret_body",
        "popup_reset_title", "popup_reset_body", "popup_reset_body_2", "popup_gpgs_connect_title",
        "popup_gpgs_connect_body", "popup_gpgs_error_title", "popup_gpgs_error_body", "popup_daily_fail_moves_title",
        "popup_daily_fail_time_title", "popup_daily_fail_body", "daily_complete_title", "daily_complete_body",
        "daily_none_available_body", "game_complete_first_title", "game_complete_1", "game_complete_2",
        "game_complete_3", "compliment_average_suffix", "compliment_perfect_suffix", "compliment_daily_suffix",
    };
    // Numbering starts at 1 and includes the upper bound, so this adds compliment_regular_1 to
    // compliment_regular_9.
    for (int n = 1; n <= 9; ++n) keys.push_back("compliment_regular_" + std::to_string(n));
    for (int n = 1; n <= 15; ++n) keys.push_back("compliment_good_" + std::to_string(n));
    for (int n = 1; n <= 5; ++n) keys.push_back("compliment_great_" + std::to_string(n));
    // Three types times three parts give nine keys, from daily_past_title to
    // daily_future_game_body.
    for (const char* type : {"past", "present", "future"})
        for (const char* part : {"_title", "_question_body", "_game_body"}) keys.push_back(std::string("daily_") + type + part);
    return keys;
}

TEST(TextSourcesTest, EveryLanguageHasEveryKeyTranslated)
{
    Json english = ReadSource("enUK.json");
    ASSERT_TRUE(english.is_object());
    for (const std::string& key : KeysTheGameUses()) EXPECT_TRUE(english.contains(key)) << key;

    for (CountryCode code : AllCountryCodes()) {
        SCOPED_TRACE(ToString(code));
        Json texts = ReadSource(ToString(code) + ".json");
        ASSERT_TRUE(texts.is_object());
        // Equal sizes together with the key check below make the key sets identical. A leftover
        // key that English lacks shows up only here.
        EXPECT_EQ(texts.size(), english.size());
        for (auto it = english.begin(); it != english.end(); ++it) {
            // These two must be ASSERTs: operator[] on a non-const object would insert a null for
            // a missing key, and get<std::string>() throws on a value that isn't a string.
            ASSERT_TRUE(texts.contains(it.key())) << it.key();
            ASSERT_TRUE(texts[it.key()].is_string()) << it.key();
            EXPECT_FALSE(texts[it.key()].get<std::string>().empty()) << it.key();
            // A copied English text in another language is a missing translation (short words like "OK" may match).
            if (code != CountryCode::enUK && it.value().get<std::string>().size() > 12) {
                // The length is counted in bytes, so a 12-byte English text may be repeated while
                // one of 13 bytes must differ.
                EXPECT_NE(texts[it.key()], it.value()) << it.key();
            }
        }
    }
}

TEST(TextSourcesTest, PackThemesAndClusterFlavoursCoverEveryLanguage)
{
    Json themes = ReadSource("themes.json");
    ASSERT_TRUE(themes.is_object());
    const Json& packs = themes["packThemes"];
    const Json& flavours = themes["clusterFlavours"];
    // The minimum counts keep the loops below from passing on an empty list.
    ASSERT_GE(packs.size(), 140u);
    ASSERT_GE(flavours.size(), 12u);
    std::set<std::string> titles;
    // Gives false at the first language that is absent or has an empty text, so a failure names
    // the theme or flavour but not the language.
    auto complete = [](const Json& texts) {
        for (CountryCode code : AllCountryCodes())
            if (!texts.contains(ToString(code)) || texts[ToString(code)].get<std::string>().empty()) return false;
        return true;
    };
    for (size_t i = 0; i < packs.size(); ++i) {
        EXPECT_TRUE(complete(packs[i]["title"])) << "theme " << i;
        EXPECT_TRUE(complete(packs[i]["body"])) << "theme " << i;
        // insert().second is false when the title is already in the set. Only the English titles
        // are compared for repeats.
        EXPECT_TRUE(titles.insert(packs[i]["title"]["enUK"].get<std::string>()).second) << "theme " << i << " repeats a title";
    }
    for (size_t i = 0; i < flavours.size(); ++i) EXPECT_TRUE(complete(flavours[i])) << "flavour " << i;
}

} // namespace
