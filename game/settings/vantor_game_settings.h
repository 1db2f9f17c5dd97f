#pragma once
// The game's own settings on top of the library's switches.
#include <memory>
#include <string>
#include <vector>

#include "lib/settings/game_settings.h"

namespace vantor::session {
class SessionSnapshot;
}

namespace vantor::settings {

enum class LaunchScreens { Default = 0, PackSelect = 1, LevelSelect = 2, BoardTester = 3, DailyPuzzle = 4, AllLevelsComplete = 5 };

struct DebugDevice {
    std::string Name;
    std::string HashedId;
};

class VantorGameSettings : public spectrel::settings::GameSettings {
public:
    std::shared_ptr<session::SessionSnapshot> SessionSnapshot; // the starting record for a new player; none by default
    LaunchScreens LaunchScreen = LaunchScreens::Default;
    bool ShowDebugMenu = false;
    bool UseAnalytics = true;
    bool HasHelpButton = true;
    bool HasQuitButton = false;
    bool HasPrivacyPolicy = true;
    // Where the privacy policy, terms, online help and social buttons lead; the settings store's key of
    // the same name wins. No defaults: a button without an address is not shown.
    std::string PrivacyPolicyUrl, TosUrl, FaqUrl, TwitterUrl, FacebookUrl, InstagramUrl;
    int ConsentDebugGeography = 0; // the consent service's debug-geography value; 0 is its first one
    std::vector<DebugDevice> ConsentDebugDevices;

    // HashedId of every debug device, in order.
    std::vector<std::string> ConsentDebugDeviceIds() const;

    // Makes GameConfig hand out a VantorGameSettings for unknown platform keys.
    static void InstallAsDefault();
};

} // namespace vantor::settings
