#pragma once
// The game's sound front. Until the mixer-backed player is in, requests are only logged.
#include <string>

#include "engine/scene/singleton_component.h"

namespace spectrel::audio {

class AudioManager : public engine::SingletonComponent<AudioManager> {
public:
    void PlaySfx(const std::string& id);
    // Negative fade durations mean the defaults.
    void PlayMusic(int index, float startTime, float fadeInDuration, float fadeOutDuration);
};

} // namespace spectrel::audio
