#pragma once
// Screens are shown by activating their object and hidden by deactivating it; popups are screens
// shown one at a time by the PopupManager.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/component.h"

namespace spectrel::ui {

// What a screen wants to hear. Keep: whatever plays goes on (the screens below decide). Hush: the
// music fades out over fadeOut seconds. Title: the title track. Track: the numbered track. Last:
// the last track asked for, back where it left off while it still fades, else from its start (the
// title's track when none was asked for yet).
struct ScreenMusic {
    enum class Kind { Keep, Hush, Title, Track, Last };
    Kind kind = Kind::Keep;
    int track = -1;
    float startTime = 0;
    float fadeIn = -1, fadeOut = -1; // negative: the audio manager's defaults

    static ScreenMusic Keep() { return {}; }
    static ScreenMusic Hush(float fadeOut = -1) { return {Kind::Hush, -1, 0, -1, fadeOut}; }
    static ScreenMusic Title(float startTime, float fadeIn) { return {Kind::Title, -1, startTime, fadeIn, -1}; }
    static ScreenMusic Track(int track, float fadeIn = -1, float startTime = 0)
    {
        return {Kind::Track, track, startTime, fadeIn, -1};
    }
    static ScreenMusic Last() { return {Kind::Last}; }
    bool operator==(const ScreenMusic&) const = default;
};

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
    // The music this screen plays as it stands now. The screen manager follows the topmost showing
    // screen that says anything but Keep, and acts only when what it says changes, so a screen
    // declares its state and never fades music itself.
    virtual ScreenMusic Music() const { return ScreenMusic::Keep(); }
};

class Popup : public BaseScreen {
public:
    // The back key while this popup is current; subclasses decide what it means.
    virtual void OnAndroidBack() {}
    // Closes through the popup manager, then runs callback (when given).
    void Close(std::function<void()> callback);
};

} // namespace spectrel::ui
