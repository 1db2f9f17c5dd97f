#pragma once
// The game's sound front. Until the mixer-backed player is in, requests are only logged.
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"

namespace spectrel::session {
class PlayerSession;
}

namespace spectrel::audio {

class AudioManager : public engine::SingletonComponent<AudioManager> {
public:
    void PlaySfx(const std::string& id);
    // Negative fade durations mean the defaults.
    void PlayMusic(int index, float startTime, float fadeInDuration, float fadeOutDuration);
    // Loads the music; this stand-in has nothing to load and ends at once.
    engine::Routine LoadAssets();
    // Applies the saved volume and mute switches of the session (none: nothing to apply).
    void ApplySessionParameters(const session::PlayerSession* session, bool fade);
    // Negative: the default fade.
    void FadeOutMusic(float duration);
    // Seconds into the music now playing, counting its start time; a clock of unscaled game time
    // from PlayMusic here, so whatever follows the music runs the same with or without sound.
    float CurrentMusicTime() const;

private:
    float musicStartTime = 0;
    float musicStartedAt = -1; // unscaled time of the last PlayMusic; negative: none
};

} // namespace spectrel::audio
