#pragma once
// The options' switches: the two-look toggle, the full-screen switch and the sound switches.
#include <functional>

#include "engine/scene/component.h"
#include "lib/session/player_session.h"

namespace engine {
class Button;
class Image;
class Label;
class Node;
} // namespace engine
namespace spectrel::audio {
class AudioManager;
}

namespace vantor::menu::options {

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

} // namespace vantor::menu::options
