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

void GraphicSwapToggle::show(bool on)
{
    // On is the accent, off the muted fill, as the full-screen switch's two buttons: the fill goes
    // through the button's own tint, so the colour is not tinted twice (on came out dark teal).
    if (Image) {
        const ManagedColorKey fill = on ? ManagedColorKey::Hilite : ManagedColorKey::Deco;
        UiFactory::Style(Image->node(), fill);
        Image->SetTintImmediate(StyleManager::ThemeColor(fill));
    }
    if (Caption) {
        if (auto* localised = Caption->node()->GetComponent<spectrel::localisation::LocalisedTextBehaviour>())
            localised->SetKey(on ? "options_on" : "options_off");
        else
            Caption->SetText(LocalText(on ? "options_on" : "options_off"));
        Caption->color = StyleManager::ThemeColor(on ? ManagedColorKey::Bg : ManagedColorKey::Fg);
    }
}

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
    if (OnToggle) OnToggle(isOn);
}

void FullScreenToggle::Refresh()
{
    auto settings = Settings();
    const bool allowed = application::ApplicationManager::Instance() && settings && settings->AllowFullscreen;
    node()->SetActive(allowed);
    if (!allowed) return;
    const bool full = application::ApplicationManager::IsFullScreen();
    if (OnButton) OnButton->node()->SetActive(!full);
    if (OffButton) OffButton->node()->SetActive(full);
}

void FullScreenToggle::OnClick()
{
    if (auto* app = application::ApplicationManager::Instance()) app->SetFullScreen(!application::ApplicationManager::IsFullScreen());
    Refresh();
}

void AudioControls::UpdateState()
{
    auto* sessions = SessionManager::Instance();
    if (!sessions || !sessions->PlayerSession) return;
    const auto& session = *sessions->PlayerSession;
    if (MusicToggle) MusicToggle->SetIsOn(!session.MusicMuted);
    if (SfxToggle) SfxToggle->SetIsOn(!session.SfxMuted);
    if (SoundToggle) {
        SoundToggle->SetIsOn(!session.SoundMuted);
        if (MusicToggleDisabler) MusicToggleDisabler->SetActive(session.SoundMuted);
    }
}

void AudioControls::setMuted(bool spectrel::session::PlayerSession::*flag, const GraphicSwapToggle* toggle,
                             void (spectrel::audio::AudioManager::*mute)(bool))
{
    auto* sessions = SessionManager::Instance();
    if (!sessions || !sessions->PlayerSession || !toggle) return;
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

void AudioControls::OnSFXChanged()
{
    setMuted(&spectrel::session::PlayerSession::SfxMuted, SfxToggle, &spectrel::audio::AudioManager::DoMuteSfx);
}

} // namespace vantor::menu::options
