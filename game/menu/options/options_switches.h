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
namespace spectrel::localisation {
class LocalisedTextBehaviour;
}

namespace vantor::menu::options {

// A switch shown by one of two looks; a click flips it and raises OnToggle with the new value.
class GraphicSwapToggle : public engine::Component {
public:
    bool Interactable = true;
    bool UseInteractableEvents = true;
    std::function<void(bool)> OnToggle;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool value);
    void OnClick();

    // Makes a captioned button (one with a localised caption) the switch, shown on.
    static GraphicSwapToggle* Attach(engine::Button* button);

private:
    void show(bool on);
    bool isOn = true;
    engine::Image* image = nullptr;
    engine::Label* caption = nullptr; // the "on"/"off" word of the look
    spectrel::localisation::LocalisedTextBehaviour* captionText = nullptr;
};

// Full screen on or off in a window run; hidden where the settings do not allow it.
class FullScreenToggle : public engine::Component {
public:
    void Refresh();
    void OnClick();

    // The switch on `row`: onButton shows while the window is not full screen, offButton while it is.
    static FullScreenToggle* Attach(engine::Node* row, engine::Button* onButton, engine::Button* offButton);

private:
    engine::Button* OnButton = nullptr;
    engine::Button* OffButton = nullptr;
};

// The player's sound switches, kept in the session; the audio front applies them.
class AudioControls : public engine::Component {
public:
    void UpdateState();
    void OnSoundChanged();
    void OnMusicChanged();
    const GraphicSwapToggle* Music() const { return MusicToggle; }
    const GraphicSwapToggle* Sound() const { return SoundToggle; }

    // The controls on `root` over the two switches and the cover of the music switch (shown while
    // all sound is off).
    static AudioControls* Attach(engine::Node* root, GraphicSwapToggle* music, GraphicSwapToggle* sound,
                                 engine::Node* musicDisabler);

private:
    GraphicSwapToggle* SoundToggle = nullptr;
    GraphicSwapToggle* MusicToggle = nullptr;
    engine::Node* MusicToggleDisabler = nullptr;

    // Stores the switch's muted flag in the session, tells the audio manager through its mute
    // operation, shows the switches again and asks for a save.
    void setMuted(bool spectrel::session::PlayerSession::*flag, const GraphicSwapToggle* toggle,
                  void (spectrel::audio::AudioManager::*mute)(bool));
};

} // namespace vantor::menu::options
