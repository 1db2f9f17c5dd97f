#include "lib/audio/play_sfx_on_click.h"

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "lib/audio/audio_manager.h"

namespace spectrel::audio {

PlaySfxOnClick* PlaySfxOnClick::AttachTo(engine::Button* button, const std::string& sfxId)
{
    if (!button) return nullptr;
    if (auto* existing = button->node()->GetComponent<PlaySfxOnClick>()) return existing;
    auto* sound = button->node()->AddComponent<PlaySfxOnClick>();
    sound->SfxId = sfxId;
    return sound;
}

void PlaySfxOnClick::Start()
{
    // Listening from the first frame puts the sound after the button's own handlers: a sound
    // switch flipped by the click is already in force when the manager decides whether it plays.
    if (auto* button = node()->GetComponent<engine::Button>())
        button->onClick.Add([this] { PlaySfx(SfxId); });
}

} // namespace spectrel::audio
