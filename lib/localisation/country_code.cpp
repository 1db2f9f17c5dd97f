/*
 * Converts language codes to and from their names through one table indexed by the enum's integer
 * value.
 */
#include "lib/localisation/country_code.h"

namespace spectrel::localisation {
namespace {
// The order has to match the enum, because casts link the two: zhHK is 6 and Names[6] is "zhHK".
const char* const Names[] = {"enUK", "deDE", "frFR", "jaJP", "koKR", "zhCN", "zhHK", "ruRU", "ptBR", "esMX", "itIT"};
}

std::string ToString(CountryCode code)
{
    int i = int(code);
    return i >= 0 && i < int(std::size(Names)) ? Names[i] : std::to_string(i);
}

std::optional<CountryCode> CountryCodeFromString(const std::string& name)
{
    for (int i = 0; i < int(std::size(Names)); ++i)
        if (name == Names[i]) return CountryCode(i);
    return std::nullopt;
}

std::vector<CountryCode> AllCountryCodes()
{
    std::vector<CountryCode> all;
    for (int i = 0; i < int(std::size(Names)); ++i) all.push_back(CountryCode(i));
    return all;
}

} // namespace spectrel::localisation
