/*
 * Converts the two enums to text and platform text back to a key, and holds the one platform key
 * that the whole process shares. The name tables are indexed by the enumerators' numbers, so table
 * and enum must keep the same order.
 */
#include "lib/application/platform_key.h"

#include <array>

namespace spectrel::application {

namespace {
constexpr std::array<const char*, 6> keyNames = {"Unspecified", "Editor", "iOS", "GooglePlay", "Windows", "MacOS"};
constexpr std::array<const char*, 4> buildNames = {"Unspecified", "Production", "Dev", "Debug"};
PlatformKey activeKey = PlatformKey::Unspecified;
} // namespace

std::string ToString(PlatformKey key)
{
    auto i = static_cast<size_t>(key);
    // A number past the table is printed as digits, so 9 gives "9".
    return i < keyNames.size() ? keyNames[i] : std::to_string(i);
}

std::string ToString(BuildType type)
{
    auto i = static_cast<size_t>(type);
    return i < buildNames.size() ? buildNames[i] : std::to_string(i);
}

PlatformKey PlatformKeyFromString(const std::string& text)
{
    // The match is exact and case-sensitive: "iOS" gives iOS, "ios" gives Unspecified.
    for (size_t i = 0; i < keyNames.size(); ++i)
        if (text == keyNames[i]) return static_cast<PlatformKey>(i);
    return PlatformKey::Unspecified;
}

std::string PlatformInfo::ToString() const
{
    return "PlatformKey=" + application::ToString(PlatformKey) + ", BuildType=" + application::ToString(BuildType);
}

PlatformKey ActivePlatformKey() { return activeKey; }
void SetActivePlatformKey(PlatformKey key) { activeKey = key; }

} // namespace spectrel::application
