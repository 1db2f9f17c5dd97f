#pragma once
// The game's languages; each name is also the asset name of that language's text set.
#include <optional>
#include <string>
#include <vector>

namespace spectrel::localisation {

enum class CountryCode { enUK = 0, deDE = 1, frFR = 2, jaJP = 3, koKR = 4, zhCN = 5, zhHK = 6, ruRU = 7, ptBR = 8, esMX = 9, itIT = 10 };

// "enUK", "deDE", ...
std::string ToString(CountryCode code);
std::optional<CountryCode> CountryCodeFromString(const std::string& name);
// All values in declaration order.
std::vector<CountryCode> AllCountryCodes();

} // namespace spectrel::localisation
