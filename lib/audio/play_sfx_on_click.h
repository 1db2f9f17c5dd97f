#pragma once
// The sound of a button: an effect played each time it is clicked or submitted.
#include <string>

#include "engine/scene/component.h"

namespace engine {
class Button;
}

namespace spectrel::audio {

class PlaySfxOnClick : public engine::CloneableComponent<PlaySfxOnClick> {
public:
    static constexpr const char* ClickSfx = "Click";
    std::string SfxId;

    // Gives `button` its click (once: a second call changes nothing); returns the component.
    static PlaySfxOnClick* AttachTo(engine::Button* button, const std::string& sfxId = ClickSfx);

protected:
    void Start() override;
};

} // namespace spectrel::audio
