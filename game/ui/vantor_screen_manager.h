#pragma once
// The game's screen manager: knows the application, the player's experience and the first screen
// that the settings choose, and hands navigation to the menus.
#include <optional>

#include "game/settings/vantor_game_settings.h"
#include "lib/ui/screen_manager.h"

namespace vantor::data {
struct Level;
struct Pack;
} // namespace vantor::data

namespace vantor::ui {

// What the screen manager asks of the menus; the menu manager implements it, the menu scene hands it over.
class ILaunchMenus {
public:
    virtual ~ILaunchMenus() = default;
    virtual void Init() = 0;
    virtual void Launch() = 0;
    virtual void ShowPackSelect() = 0;
    virtual void ShowLevelSelect(data::Pack* pack, data::Level* levelToShow, bool scrollToNextIncomplete) = 0;
    virtual void LaunchDailyPuzzle() = 0;
    virtual void ShowEndSequence() = 0;

};

class VantorScreenManager : public spectrel::ui::ScreenManager {
public:
    // The first-screen choice; empty: the application's settings (Default without any).
    std::optional<settings::LaunchScreens> LaunchScreenOverride;

    settings::LaunchScreens LaunchScreen() const;
    ILaunchMenus* Menus = nullptr; // none: nothing to launch (logged)

    // For the menu canvas builder.
    static spectrel::ui::ScreenManager* Make(engine::Node* owner);

protected:
    void OnAwake() override;
    bool HasApplication() const override;
    void InitMenus() override;
    void LaunchFirstScreen() override;
};

} // namespace vantor::ui
