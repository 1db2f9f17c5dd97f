/*
 * Turns a locale text into a game language in two steps. The first normalises the text, splits off
 * the language part and classifies it, looking at script and region only for Chinese. The second
 * maps that class to a text set, with English as the fallback.
 */
#include "lib/localisation/system_language.h"

#include <algorithm>
#include <cctype>

#include "engine/platform/platform.h"

namespace spectrel::localisation {

SystemLanguage SystemLanguageFromLocale(const std::string& locale)
{
    std::string text;
    for (char c : locale) {
        if (c == '.' || c == '@') break; // encoding and modifier do not matter
        // With '-' turned into '_', "zh-Hant_TW.UTF-8" becomes "zh_hant_tw", which splits into
        // "zh" and "hant_tw". The cast matters because tolower is undefined for negative char
        // values.
        text += c == '-' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string language = text.substr(0, text.find('_'));
    // For "de" there is nothing after the language, and substr(3) on two characters would throw,
    // hence the size check.
    std::string rest = text.size() > language.size() ? text.substr(language.size() + 1) : std::string();
    if (language.empty()) return SystemLanguage::Unknown;
    if (language == "zh") {
        // A script counts anywhere in the rest, but a region only when it is the whole rest:
        // "hans_hk" is not equal to "hk" and so ends up Simplified.
        if (rest.find("hant") != std::string::npos || rest == "tw" || rest == "hk" || rest == "mo")
            return SystemLanguage::ChineseTraditional;
        if (rest.find("hans") != std::string::npos || rest == "cn" || rest == "sg") return SystemLanguage::ChineseSimplified;
        return SystemLanguage::Chinese;
    }
    struct Entry {
        const char* code;
        SystemLanguage language;
    };
    static const Entry entries[] = {
        {"ca", SystemLanguage::Catalan},  {"nl", SystemLanguage::Dutch},      {"en", SystemLanguage::English},
        {"fr", SystemLanguage::French},   {"de", SystemLanguage::German},     {"it", SystemLanguage::Italian},
        {"ja", SystemLanguage::Japanese}, {"ko", SystemLanguage::Korean},     {"pt", SystemLanguage::Portuguese},
        {"ru", SystemLanguage::Russian},  {"es", SystemLanguage::Spanish},
    };
    // The whole language part has to match, so a three-letter code such as "eng" gives Other.
    for (const Entry& e : entries)
        if (language == e.code) return e.language;
    return SystemLanguage::Other;
}

CountryCode CountryCodeForSystemLanguage(SystemLanguage language)
{
    switch (language) {
    case SystemLanguage::Catalan:
    case SystemLanguage::Spanish: return CountryCode::esMX;
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified: return CountryCode::zhCN;
    case SystemLanguage::ChineseTraditional: return CountryCode::zhHK;
    case SystemLanguage::French: return CountryCode::frFR;
    case SystemLanguage::German: return CountryCode::deDE;
    case SystemLanguage::Italian: return CountryCode::itIT;
    case SystemLanguage::Japanese: return CountryCode::jaJP;
    case SystemLanguage::Korean: return CountryCode::koKR;
    case SystemLanguage::Portuguese: return CountryCode::ptBR;
    case SystemLanguage::Russian: return CountryCode::ruRU;
    // Dutch, English, Unknown and Other arrive here.
    default: return CountryCode::enUK;
    }
}

std::string DeviceLocale() { return engine::Platform::SystemLocale(); }

} // namespace spectrel::localisation
