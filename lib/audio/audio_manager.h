#pragma once
// The game's music and sound effects: two music channels that cross-fade, a small pool of effect
// sources used in turn, and the player's three mute switches, all through one decibel mixer.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "engine/tween/ease.h"

namespace spectrel::session {
class PlayerSession;
}

namespace spectrel::audio {

// One authored effect.
struct Sfx {
    std::string Id;
    std::shared_ptr<engine::AudioClip> AudioClip; // none until the "audio" archive has been loaded
    float Volume = 1;
    bool OnlyPlayIfNoMusic = false; // played only while the music is muted
};

class AudioManager : public engine::SingletonComponent<AudioManager> {
public:
    enum class Channel { A = 0, B = 1 };

    static constexpr const char* masterVolumeMixerParam = "MasterVolume";
    static constexpr const char* masterMusicVolumeMixerParam = "MusicMasterVolume";
    static constexpr const char* masterSfxVolumeMixerParam = "SfxVolume";
    static constexpr const char* musicAVolumeMixerParam = "MusicAVolume";
    static constexpr const char* musicBVolumeMixerParam = "MusicBVolume";
    static constexpr float audioMaxVolume = 0, audioMinVolume = -80;
    static constexpr float musicMasterMaxVolume = -8, musicMasterMinVolume = -80;
    static constexpr float sfxMasterMaxVolume = 0, sfxMasterMinVolume = -80;
    static constexpr float musicChannelMaxVolume = 0, musicChannelMinVolume = -80;
    static constexpr float musicFadeInDuration = 3.0f;
    static constexpr float musicFadeOutDuration = 8.0f;
    static constexpr float toggleAudioFadeDuration = 0.3f;
    // The folder of the "audio" archive holding the effect clips (music is under "AudioClip").
    static constexpr const char* SfxFolder = "Sfx";

    std::vector<audio::Sfx> Sfx;
    std::shared_ptr<engine::AudioClip> LastMusicClip;
    std::shared_ptr<engine::AudioMixer> AudioMixer;
    std::vector<engine::AudioSource*> SfxAudioSources;
    engine::AudioSource* MusicSourceA = nullptr;
    engine::AudioSource* MusicSourceB = nullptr;
    std::string TitleMusicName = "Title";
    std::vector<std::string> MusicNames;
    std::vector<std::shared_ptr<engine::AudioClip>> Music;

    // The game's mixer: "MasterVolume" over "MusicMasterVolume" (over "MusicAVolume" and
    // "MusicBVolume") and "SfxVolume".
    static std::shared_ptr<engine::AudioMixer> CreateMixer();

    const std::shared_ptr<engine::AudioClip>& TitleMusic() const { return titleMusic; }
    engine::AudioSource* CurrentMusicAudioSource() const;
    std::shared_ptr<engine::AudioClip> CurrentMusicClip() const;
    // Seconds into the music now playing (counting its start time). Without a clip it is a clock
    // running in unscaled time from the last PlayMusic, so what follows the music runs the same.
    float CurrentMusicTime() const;

    // Loads every clip of the "audio" archive: the music, and the effects' clips by their ids.
    engine::Routine LoadAssets();
    // Loads the music of another archive that came later (the web page fetches its music once the
    // first screen shows). A track asked for by name or index before it came starts now, where the
    // music's clock has got to, so what follows the music stays with it.
    engine::Routine LoadMusic(std::string archive);
    // The music is on its way (the page fetches it after the first screen): until MusicComesLater(false)
    // says it came or will not, a track asked for by name or index is awaited, not missing.
    void MusicComesLater(bool coming = true) { musicToCome = coming; }
    // The saved volume and mute switches of the session (none: nothing to apply).
    void ApplySessionParameters(const session::PlayerSession* playerSession, bool useTweens);
    void DoMuteSound(bool isSoundOn);
    void DoMuteMusic(bool isMusicOn);
    void DoMuteSfx(bool isSfxOn);
    void PlaySfx(const std::string& id);
    // Negative fade durations mean the defaults (3 s in, 8 s out).
    void PlayMusic(std::shared_ptr<engine::AudioClip> audioClip, float startTime, float fadeInDuration,
                   float fadeOutDuration, bool loop);
    void PlayMusic(int index, float startTime, float fadeInDuration, float fadeOutDuration);
    void PlayMusic(const std::string& musicName, float startTime, float fadeInDuration, float fadeOutDuration,
                   bool loop);
    // The last music played, back where it left off; the title's track when none has played in this
    // run (a title left before its music began), so a screen that goes on with the music is never silent.
    void ResumeMusic();
    // A negative duration means 8 s.
    void FadeOutMusic(float fadeOutDuration);
    std::shared_ptr<engine::AudioClip> GetMusic(const std::string& musicName) const;

    bool SoundMuted() const { return soundMuted; }
    bool MusicMuted() const { return musicMuted; }
    bool SfxMuted() const { return sfxMuted; }
    Channel CurrentMusicChannel() const { return currentMusicChannel; }
    bool IsFadingIn(Channel channel) const { return fadeIns.count(channel) != 0; }
    bool IsFadingOut(Channel channel) const { return fadeOuts.count(channel) != 0; }
    int CurrentSfxAudioSource() const { return currentSfxAudioSource; }
    // How often each effect has started sounding since the manager was made (not the muted tries).
    const std::map<std::string, int>& SfxPlayCounts() const { return sfxPlayCounts; }

protected:
    void OnAwake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Says why a track asked for has no clip: one still to come is expected, any other a fault.
    void logAbsentTrack(const std::string& name) const;
    void playMusic(std::shared_ptr<engine::AudioClip> audioClip, float startTime, float fadeInDuration,
                   float fadeOutDuration, bool loop, const std::string& name);
    engine::Routine onLoadedMusic(std::vector<std::shared_ptr<engine::AudioClip>> assets);
    void startOnChannel(Channel channel, std::shared_ptr<engine::AudioClip> clip, float startTime, float fadeIn,
                        bool loop);
    void fadeOutChannel(Channel channel, float duration);
    void stopFades(Channel channel);
    engine::AudioSource* source(Channel channel) const;
    static const char* parameter(Channel channel);
    // Fades run in the mixer, read as the sound is mixed: a screen left alone while the music
    // fades need not step its frames. A fade's end (a faded-out track stopped) is a timed routine.
    void fadeParameter(const std::string& name, float to, float duration, engine::Ease ease);
    void fadeChannel(Channel channel, float duration, bool fadingOut);
    engine::Routine endFade(Channel channel, float duration, bool fadingOut);

    std::string wantedMusic; // asked for before its clip was loaded
    bool wantedLoop = true;
    bool lastMusicLoop = true;
    float lastMusicStartTime = 0;
    bool soundMuted = false, musicMuted = false, sfxMuted = false;
    std::shared_ptr<engine::AudioClip> titleMusic;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> musicLookup;
    int currentSfxAudioSource = 0;
    Channel currentMusicChannel = Channel::A;
    std::map<Channel, engine::RoutineHandle> fadeOuts, fadeIns; // the routines that end them
    std::map<std::string, audio::Sfx> SfxLookup;
    std::map<std::string, int> sfxPlayCounts;
    float musicClockStart = 0;   // unscaled time of the last PlayMusic
    float musicClockOffset = 0;  // its start time
    bool musicClockRunning = false;
    bool musicToCome = false;
};

// For the screens and scenes: an effect when there is an audio manager, nothing otherwise. Music
// is the screens' to declare (ui::ScreenMusic), never theirs to play.
void PlaySfx(const std::string& id);

} // namespace spectrel::audio
