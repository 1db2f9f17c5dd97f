#pragma once
// The device's language and the game language it maps to.
#include <string>

#include "lib/localisation/country_code.h"

namespace spectrel::localisation {

enum class SystemLanguage {
    Unknown,
    Catalan,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Dutch,
    English,
    French,
    German,
    Italian,
    Japanese,
    Korean,
    Portuguese,
    Russian,
    Spanish,
    Other,
};

// From a locale text such as "de", "pt_BR", "zh-Hant", "zh_TW.UTF-8".
SystemLanguage SystemLanguageFromLocale(const std::string& locale);
// The game language shown for a device language; English for any language the game lacks.
CountryCode CountryCodeForSystemLanguage(SystemLanguage language);
// The device's locale as the platform reports it, region kept ("zh_TW").
std::string DeviceLocale();

} // namespace spectrel::localisation
