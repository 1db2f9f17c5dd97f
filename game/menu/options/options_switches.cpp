/*
 * Carries a click on an options switch through to the stored state and back to the look. A click
 * flips a GraphicSwapToggle and calls its OnToggle; AudioControls hooks that callback to write the
 * muted flag into the player session, then sets both switches again from the session. The
 * full-screen switch keeps no state of its own and asks the application each time. Attach only
 * wires the audio switches: they show the session's values once UpdateState has run.
 */
#include "game/menu/options/options_switches.h"

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/application/application_manager.h"
#include "game/menu/menu_text.h"
#include "game/menu/options/options_widgets.h"
#include "game/session/session_manager.h"
#include "game/settings/vantor_game_settings.h"
#include "lib/audio/audio_manager.h"
#include "lib/localisation/localised_text_behaviour.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::options {

using engine::Log;
using session::SessionManager;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::ui::UiFactory;

// Changes the look only; isOn is left alone, so callers store the value themselves.
void GraphicSwapToggle::show(bool on)
{
    // On is the accent, off the muted fill, as the full-screen switch's two buttons: the fill goes
    // through the button's own tint, so the colour is not tinted twice (on came out dark teal).
    const ManagedColorKey fill = on ? ManagedColorKey::Hilite : ManagedColorKey::Deco;
    UiFactory::Style(image->node(), fill);
    image->SetTintImmediate(StyleManager::ThemeColor(fill));
    captionText->SetKey(on ? "options_on" : "options_off");
    caption->color = StyleManager::ThemeColor(on ? ManagedColorKey::Bg : ManagedColorKey::Fg);
}

GraphicSwapToggle* GraphicSwapToggle::Attach(engine::Button* button)
{
    auto* toggle = button->node()->AddComponent<GraphicSwapToggle>();
    toggle->image = button->node()->GetComponent<engine::Image>();
    // The label and its LocalisedTextBehaviour are used without a null check, here and in show, so
    // the button must have both.
    toggle->caption = button->node()->GetComponentInChildren<engine::Label>(true);
    toggle->captionText = toggle->caption->node()->GetComponent<spectrel::localisation::LocalisedTextBehaviour>();
    button->onClick.Add([toggle] { toggle->OnClick(); });
    toggle->show(toggle->isOn);
    return toggle;
}

// Does not raise OnToggle, which lets UpdateState call this from inside an OnToggle handler
// without starting a loop.
void GraphicSwapToggle::SetIsOn(bool value)
{
    if (Interactable) show(value);
    isOn = value;
}

void GraphicSwapToggle::OnClick()
{
    if (!UseInteractableEvents || !Interactable) return;
    show(!isOn);
    isOn = !isOn;
    Log::Info(std::string("Doing toggle: ") + (isOn ? "True" : "False"));
    // Runs after isOn has changed, because the audio handlers ignore the argument and read IsOn()
    // instead.
    if (OnToggle) OnToggle(isOn);
}

void FullScreenToggle::Refresh()
{
    auto settings = Settings();
    // Settings() can be null, so a missing application or settings object hides the row just as
    // AllowFullscreen being off does.
    const bool allowed = application::ApplicationManager::Instance() && settings && settings->AllowFullscreen;
    node()->SetActive(allowed);
    if (!allowed) return;
    const bool full = application::ApplicationManager::IsFullScreen();
    OnButton->node()->SetActive(!full);
    OffButton->node()->SetActive(full);
}

FullScreenToggle* FullScreenToggle::Attach(engine::Node* row, engine::Button* onButton, engine::Button* offButton)
{
    auto* toggle = row->AddComponent<FullScreenToggle>();
    toggle->OnButton = onButton;
    toggle->OffButton = offButton;
    onButton->onClick.Add([toggle] { toggle->OnClick(); });
    offButton->onClick.Add([toggle] { toggle->OnClick(); });
    toggle->Refresh();
    return toggle;
}

void FullScreenToggle::OnClick()
{
    // Without an application nothing is switched, and Refresh then hides the row.
    if (auto* app = application::ApplicationManager::Instance()) app->SetFullScreen(!application::ApplicationManager::IsFullScreen());
    Refresh();
}

// Takes over OnToggle on both switches, replacing a handler set earlier.
AudioControls* AudioControls::Attach(engine::Node* root, GraphicSwapToggle* music, GraphicSwapToggle* sound,
                                     engine::Node* musicDisabler)
{
    auto* audio = root->AddComponent<AudioControls>();
    audio->MusicToggle = music;
    audio->SoundToggle = sound;
    audio->MusicToggleDisabler = musicDisabler;
    music->OnToggle = [audio](bool) { audio->OnMusicChanged(); };
    sound->OnToggle = [audio](bool) { audio->OnSoundChanged(); };
    return audio;
}

void AudioControls::UpdateState()
{
    auto* sessions = SessionManager::Instance();
    if (!sessions || !sessions->PlayerSession) return;
    const auto& session = *sessions->PlayerSession;
    // The session stores muted while the switches show on, hence the negation: SoundMuted true
    // puts the sound switch off and lays the cover over the music switch.
    MusicToggle->SetIsOn(!session.MusicMuted);
    SoundToggle->SetIsOn(!session.SoundMuted);
    MusicToggleDisabler->SetActive(session.SoundMuted);
}

// Expects the switch to have flipped already. Clicking sound off makes IsOn() false, so SoundMuted
// becomes true and UpdateState brings up the music cover. Without a session nothing is stored or
// saved.
void AudioControls::setMuted(bool spectrel::session::PlayerSession::*flag, const GraphicSwapToggle* toggle,
                             void (spectrel::audio::AudioManager::*mute)(bool))
{
    auto* sessions = SessionManager::Instance();
    if (!sessions || !sessions->PlayerSession) return;
    (*sessions->PlayerSession).*flag = !toggle->IsOn();
    if (auto* audio = spectrel::audio::AudioManager::Instance()) (audio->*mute)(toggle->IsOn());
    UpdateState();
    sessions->Save(false);
}

void AudioControls::OnSoundChanged()
{
    setMuted(&spectrel::session::PlayerSession::SoundMuted, SoundToggle, &spectrel::audio::AudioManager::DoMuteSound);
}

void AudioControls::OnMusicChanged()
{
    setMuted(&spectrel::session::PlayerSession::MusicMuted, MusicToggle, &spectrel::audio::AudioManager::DoMuteMusic);
}

} // namespace vantor::menu::options
