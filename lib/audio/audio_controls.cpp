/*
 * Ties the sound, music and effects toggles to the session's mute flags, and plays an effect when
 * a button is clicked. A player's change runs from toggle to session flag to audio manager and
 * ends in a save request, while UpdateState runs the other way, from flags to toggles. The flags
 * say "muted" but the toggles and the DoMute methods say "on", so each step between them inverts
 * the value.
 */
#include "lib/audio/audio_controls.h"

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "lib/audio/audio_manager.h"
#include "lib/session/player_session.h"

namespace spectrel::audio {

void AudioControls::Start()
{
    // The toggles report the player's changes; UpdateState sets them without notifying.
    if (SoundToggle) SoundToggle->onValueChanged.Add([this](bool) { OnSoundChanged(); });
    if (MusicToggle) MusicToggle->onValueChanged.Add([this](bool) { OnMusicChanged(); });
    if (SfxToggle) SfxToggle->onValueChanged.Add([this](bool) { OnSFXChanged(); });
    UpdateState();
}

void AudioControls::UpdateState()
{
    // Asked for at each use and not stored, so this component never holds on to a session that has
    // gone.
    session::PlayerSession* playerSession = PlayerSession ? PlayerSession() : nullptr;
    if (!playerSession) return;
    if (MusicToggle) MusicToggle->SetIsOnWithoutNotify(!playerSession->MusicMuted);
    if (SfxToggle) SfxToggle->SetIsOnWithoutNotify(!playerSession->SfxMuted);
    if (SoundToggle) {
        SoundToggle->SetIsOnWithoutNotify(!playerSession->SoundMuted);
        // Reads the toggle just set above, so the cover is active exactly when the sound is off.
        if (MusicToggleDisabler) MusicToggleDisabler->SetActive(!SoundToggle->isOn());
    }
}

void AudioControls::OnSoundChanged()
{
    session::PlayerSession* playerSession = PlayerSession ? PlayerSession() : nullptr;
    if (!playerSession || !SoundToggle) return;
    playerSession->SoundMuted = !SoundToggle->isOn();
    // Switching off sets SoundMuted to true and passes false here, which fades the sound down.
    if (auto* audio = AudioManager::Instance()) audio->DoMuteSound(!playerSession->SoundMuted);
    // Needed for the cover over the music toggle, which follows the sound toggle.
    UpdateState();
    if (RequestSave) RequestSave();
}

void AudioControls::OnMusicChanged()
{
    session::PlayerSession* playerSession = PlayerSession ? PlayerSession() : nullptr;
    if (!playerSession || !MusicToggle) return;
    playerSession->MusicMuted = !MusicToggle->isOn();
    if (auto* audio = AudioManager::Instance()) audio->DoMuteMusic(!playerSession->MusicMuted);
    UpdateState();
    if (RequestSave) RequestSave();
}

void AudioControls::OnSFXChanged()
{
    session::PlayerSession* playerSession = PlayerSession ? PlayerSession() : nullptr;
    if (!playerSession || !SfxToggle) return;
    playerSession->SfxMuted = !SfxToggle->isOn();
    if (auto* audio = AudioManager::Instance()) audio->DoMuteSfx(!playerSession->SfxMuted);
    // No UpdateState here, as no other control depends on this flag.
    if (RequestSave) RequestSave();
}

void PlaySfxOnClick::Start()
{
    if (auto* button = node()->GetComponent<engine::Button>())
        button->onClick.Add([this] {
            // The manager and SfxId are looked up at the click, so either may be set after Start.
            if (auto* audio = AudioManager::Instance()) audio->PlaySfx(SfxId);
        });
}

} // namespace spectrel::audio
