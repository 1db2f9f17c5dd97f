#pragma once
// The options screen's sound switches: shows the session's mute flags and changes them.
#include <functional>
#include <string>

#include "engine/scene/component.h"

namespace engine {
class Node;
class Toggle;
} // namespace engine

namespace spectrel::session {
class PlayerSession;
}

namespace spectrel::audio {

class AudioControls : public engine::Component {
public:
    engine::Toggle* SfxToggle = nullptr;   // may be absent
    engine::Toggle* SoundToggle = nullptr; // may be absent
    engine::Toggle* MusicToggle = nullptr;
    engine::Node* MusicToggleDisabler = nullptr; // covers the music toggle while all sound is off

    // The session manager as the game provides it: its player session (none: no session manager
    // exists) and a save request (`Save(false)`).
    std::function<session::PlayerSession*()> PlayerSession;
    std::function<void()> RequestSave;

    void UpdateState();
    void OnSoundChanged();
    void OnMusicChanged();
    void OnSFXChanged();

protected:
    void Start() override;
};

// Plays an effect when its button is clicked.
class PlaySfxOnClick : public engine::Component {
public:
    std::string SfxId;

protected:
    void Start() override;
};

} // namespace spectrel::audio
