#pragma once
// Which platform build is running; chosen once at start-up.
#include <string>

namespace spectrel::application {

enum class PlatformKey { Unspecified = 0, Editor = 1, iOS = 2, GooglePlay = 3, Windows = 4, MacOS = 5 };

enum class BuildType { Unspecified = 0, Production = 1, Dev = 2, Debug = 3 };

struct PlatformInfo {
    application::PlatformKey PlatformKey = application::PlatformKey::Unspecified;
    application::BuildType BuildType = application::BuildType::Unspecified;

    // "PlatformKey=<name>, BuildType=<name>"
    std::string ToString() const;
};

std::string ToString(PlatformKey key);
std::string ToString(BuildType type);
// Parses the text of the "Platform" resource; unknown text gives Unspecified.
PlatformKey PlatformKeyFromString(const std::string& text);

// The key the application chose at start-up, readable from the library (settings choice by platform).
// ApplicationManager keeps it in step with its own PlatformKey.
PlatformKey ActivePlatformKey();
void SetActivePlatformKey(PlatformKey key);

} // namespace spectrel::application
