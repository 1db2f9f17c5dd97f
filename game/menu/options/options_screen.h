#pragma once
// The options screen (switches, links, credits, cloud folder, reset) and its small parts: the
// image-swapping toggle, the full-screen toggle, the audio switches, the quit question and the
// privacy popup.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/browser.h"
#include "engine/routine/routine.h"
#include "lib/session/player_session.h"
#include "engine/scene/node.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class Node;
class ScrollRect;
} // namespace engine

namespace spectrel::audio {
class AudioManager;
}

namespace vantor::menu::options {

class ReadingPage;

// A switch shown by one of two looks; a click flips it and raises OnToggle with the new value.
class GraphicSwapToggle : public engine::Component {
public:
    bool Interactable = true;
    bool UseInteractableEvents = true;
    engine::Image* Image = nullptr;
    engine::Label* Caption = nullptr; // the "on"/"off" word of the look
    std::function<void(bool)> OnToggle;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool value);
    void OnClick();

protected:
    void Awake() override { show(isOn); }

private:
    void show(bool on);
    bool isOn = true;
};

// Full screen on or off in a window run; hidden where the settings do not allow it.
class FullScreenToggle : public engine::Component {
public:
    engine::Button* OnButton = nullptr;
    engine::Button* OffButton = nullptr;
    void Refresh();
    void OnClick();

protected:
    void Awake() override { Refresh(); }
};

// The player's sound switches, kept in the session; the audio front applies them.
class AudioControls : public engine::Component {
public:
    GraphicSwapToggle* SoundToggle = nullptr;
    GraphicSwapToggle* MusicToggle = nullptr;
    GraphicSwapToggle* SfxToggle = nullptr;
    engine::Node* MusicToggleDisabler = nullptr;
    void UpdateState();
    void OnSoundChanged();
    void OnMusicChanged();
    void OnSFXChanged();

private:
    // Stores the switch's muted flag in the session, tells the audio manager through its mute
    // operation, shows the switches again and asks for a save.
    void setMuted(bool spectrel::session::PlayerSession::*flag, const GraphicSwapToggle* toggle,
                  void (spectrel::audio::AudioManager::*mute)(bool));
};

// Desktop: back on the title asks before the game closes.
class QuitPopup : public engine::Component {
public:
    bool CanQuit = !engine::browser::InBrowser;
    void Show();
    void Confirm();
    void Cancel();
};

class PrivacyPopup : public spectrel::ui::Popup {
public:
    engine::Node* PolicyButton = nullptr; // shown when a privacy policy address is set
    engine::Node* TermsButton = nullptr;  // shown when a terms address is set
    engine::Node* ConsentButton = nullptr;
    engine::Node* ConsentDivider = nullptr;
    void Init(std::function<void()> callback);
    void ClickPolicy();
    void ClickConsent();
    void ClickTOS();
    void ClickClose();
    void OnAndroidBack() override { ClickClose(); }
    static PrivacyPopup* Build(engine::Node* parent);

private:
    std::function<void()> callback;
};

class OptionsScreen : public spectrel::ui::BaseScreen {
public:
    engine::CanvasGroup* MainCanvasGroup = nullptr;
    engine::CanvasGroup* OptionsCanvasGroup = nullptr;
    engine::CanvasGroup* CreditsCanvasGroup = nullptr;
    engine::Node* InputBlocker = nullptr;
    // Its opening or switching animation holds the input.
    bool IsBusy() const override { return InputBlocker->activeInHierarchy(); }
    engine::Node* OptionsContent = nullptr;
    engine::Node* CreditsContent = nullptr;
    engine::Node* PrivacyPolicyButton = nullptr;
    engine::Node* HelpButton = nullptr;
    engine::Node* QuitButton = nullptr;
    engine::Node* SignInToGpgsButton = nullptr;
    GraphicSwapToggle* ShowScoresToggle = nullptr;
    engine::Label* VersionInfo = nullptr;
    engine::Label* CloudInfo = nullptr;
    engine::ScrollRect* CreditsScrollRect = nullptr;
    engine::Node* CreditsParallaxBg = nullptr;
    ReadingPage* CreditsPage = nullptr;
    ReadingPage* HelpPage = nullptr; // how to play, in the player's language
    engine::Node* FollowLabel = nullptr;
    std::vector<std::pair<std::string, engine::Node*>> SocialButtons; // by network; shown when its address is set
    AudioControls* Audio = nullptr;
    FullScreenToggle* FullScreen = nullptr;
    // Made for OpenPrivacy; none: the privacy popup is built on the spot.
    std::function<PrivacyPopup*(engine::Node* parent)> PrivacyPopupPrefab;
    bool IsOpen() const { return open; }
    // Open, it closes; closing, it lets the screen under it answer.
    bool HandleBack() override;

    void Show() override;
    void Close();
    void OpenCredits();
    void CloseCredits();
    void OnCreditsScroll();
    void OpenFAQ();
    void OpenHelp();
    void CloseHelp();
    // Whether the help page is showing.
    bool HelpShown() const;
    void OpenSocial(const std::string& network);
    void OpenPrivacy();
    void ResetProgress();
    void SignInToGPGS();
    void ToggleScores();
    void Quit();
    // "Leave Vantor?", wired by the menus.
    std::function<void()> QuitAction;
    // The cloud folder in use, or empty.
    static std::string CloudFolder();

    static OptionsScreen* Build(engine::Node* parent);

private:
    engine::Routine fadeIn();
    engine::Routine fadeOut();
    engine::Routine openPage(ReadingPage* page);
    engine::Routine closePage(ReadingPage* page);
    void showLinks();
    bool open = false;
};

} // namespace vantor::menu::options
