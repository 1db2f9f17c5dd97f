#pragma once
// Screens are shown by activating their object and hidden by deactivating it; popups are screens
// shown one at a time by the PopupManager.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/component.h"

namespace spectrel::ui {

class BaseScreen : public engine::Component {
public:
    virtual void Hide();
    virtual void Show();
    // Shows this screen and hides every other screen of the scene, inactive ones included.
    void HideOtherScreens();

    // The back key while this screen is the topmost one showing. True: the screen took the key
    // (acted on it, or holds it while it animates) and nothing after it is asked; false: the key
    // goes on to the menu header's back button. Called only while the screen is showing.
    virtual bool HandleBack() { return false; }
    // True while the screen's own animation holds its input, so a tap now would be lost. Reads
    // state only; a hidden screen is never busy.
    virtual bool IsBusy() const { return false; }
    // Where the menu header's back button leads while this is the topmost screen showing; none: the
    // button does nothing here. Wired once by the menus.
    std::function<void()> OnBack;
    // The name scripts and the dump know this screen by: its node's, given where it is built, so
    // a rename of the C++ type breaks no script.
    const std::string& ScreenName() const;
    // Adds what this screen shows a player to the script driver's `dump`, under the keys it owns.
    // Asked of every built screen, showing or not; each decides what it has to say when hidden.
    virtual void Describe(nlohmann::ordered_json& /*dump*/) const {}
};

class Popup : public BaseScreen {
public:
    // The back key while this popup is current; subclasses decide what it means.
    virtual void OnAndroidBack() {}
    // Closes through the popup manager, then runs callback (when given).
    void Close(std::function<void()> callback);
};

} // namespace spectrel::ui
