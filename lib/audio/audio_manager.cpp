#include "lib/audio/audio_manager.h"

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace spectrel::audio {

void AudioManager::PlaySfx(const std::string& id) { engine::Log::Info("AudioManager.PlaySfx " + id); }

void AudioManager::PlayMusic(int index, float startTime, float fadeInDuration, float fadeOutDuration)
{
    engine::Log::Info("AudioManager.PlayMusic " + std::to_string(index) + " start=" + engine::FormatFloat(startTime) +
                      " fadeIn=" + engine::FormatFloat(fadeInDuration) + " fadeOut=" + engine::FormatFloat(fadeOutDuration));
}

} // namespace spectrel::audio
