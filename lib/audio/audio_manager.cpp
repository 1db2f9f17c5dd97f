#include "lib/audio/audio_manager.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "lib/session/player_session.h"

namespace spectrel::audio {

void AudioManager::PlaySfx(const std::string& id) { engine::Log::Info("AudioManager.PlaySfx " + id); }

void AudioManager::PlayMusic(int index, float startTime, float fadeInDuration, float fadeOutDuration)
{
    engine::Log::Info("AudioManager.PlayMusic " + std::to_string(index) + " start=" + engine::FormatFloat(startTime) +
                      " fadeIn=" + engine::FormatFloat(fadeInDuration) + " fadeOut=" + engine::FormatFloat(fadeOutDuration));
    musicStartTime = startTime;
    musicStartedAt = engine::Time::unscaledTime;
}

void AudioManager::FadeOutMusic(float duration)
{
    engine::Log::Info("AudioManager.FadeOutMusic " + engine::FormatFloat(duration));
}

float AudioManager::CurrentMusicTime() const
{
    return musicStartedAt < 0 ? 0 : musicStartTime + (engine::Time::unscaledTime - musicStartedAt);
}

engine::Routine AudioManager::LoadAssets()
{
    engine::Log::Info("AudioManager.LoadAssets");
    co_return;
}

void AudioManager::ApplySessionParameters(const session::PlayerSession* session, bool fade)
{
    if (session == nullptr) return;
    engine::Log::Info(std::string("AudioManager.ApplySessionParameters muted=") + (session->SoundMuted ? "true" : "false") +
                      " fade=" + (fade ? "true" : "false"));
}

} // namespace spectrel::audio
