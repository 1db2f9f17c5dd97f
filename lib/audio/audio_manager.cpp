/*
 * Plays music on two channels that crossfade, and short effects on a rotating pool of sources.
 * OnAwake fills in whatever set-up is still empty, Start indexes the effects by id, and LoadAssets
 * later brings the clips. Music may be requested before its clip exists: the name is remembered
 * while a clock runs, and LoadMusic then starts the track at the position it would have reached.
 * Muting works through mixer parameters, which leaves the channel fades undisturbed, and through
 * flags that keep new effects from starting.
 */
#include "lib/audio/audio_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/content/archive.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "lib/application/content_manager.h"
#include "lib/session/player_session.h"

namespace spectrel::audio {

namespace {

// Clips are OGG Vorbis files in a type folder of the "audio" archive. Music keeps the entry's
// compressed bytes and is decoded only while it plays; effects are decoded once as they load, so
// a tap's sound sets up no decoder on the frame.
application::AssetType ClipAssetType(const std::string& folder, bool decodeAtLoad)
{
    application::AssetType type;
    type.Name = folder;
    type.Extension = ".ogg";
    // The folder is captured by value because the returned type outlives this call. An entry
    // missing from the archive gives a null asset, which the loaders' loops have to tolerate.
    type.Read = [folder, decodeAtLoad](engine::Archive& archive, const std::string& name) -> application::AnyAsset {
        auto bytes = archive.LoadAsset(folder, name, ".ogg");
        if (!bytes) return nullptr;
        return decodeAtLoad ? engine::AudioClip::FromBytesDecoded(name, std::move(*bytes))
                            : engine::AudioClip::FromBytes(name, std::move(*bytes));
    };
    return type;
}

// Asset types outlive the load routines that hold them by reference.
const application::AssetType& MusicClipType()
{
    static const application::AssetType type = ClipAssetType("AudioClip", false);
    return type;
}

const application::AssetType& SfxClipType()
{
    static const application::AssetType type = ClipAssetType(AudioManager::SfxFolder, true);
    return type;
}

// The effects the game plays, and how loud each is against the others.
std::vector<Sfx> AuthoredSfx()
{
    return {{"PickUpTile", nullptr, 0.8f, false},  {"DropTile", nullptr, 0.8f, false},
            {"ShuffleIn", nullptr, 0.9f, false},   {"ShuffleOut", nullptr, 0.9f, false},
            {"Heart", nullptr, 1.0f, false},       {"Gong", nullptr, 1.0f, false},
            {"Boom", nullptr, 1.0f, false},        {"LevelComplete1", nullptr, 1.0f, false},
            {"LevelComplete2", nullptr, 1.0f, false}, {"CompleteCluster", nullptr, 1.0f, false},
            {"RevealBoss", nullptr, 1.0f, false},  {"UnlockCluster", nullptr, 1.0f, false},
            {"Click", nullptr, 0.7f, false}};
}

// With six sources, a seventh effect started while the others still sound cuts off the first.
constexpr int SfxSourceCount = 6;

} // namespace

// MusicA and MusicB sit under Music, and Music and Sfx under Master. A mute on Music or Master
// therefore needs no change to the channel volumes, which belong to the crossfade.
std::shared_ptr<engine::AudioMixer> AudioManager::CreateMixer()
{
    auto mixer = std::make_shared<engine::AudioMixer>();
    auto master = mixer->AddGroup("Master", masterVolumeMixerParam);
    auto music = mixer->AddGroup("Music", masterMusicVolumeMixerParam, master);
    mixer->AddGroup("MusicA", musicAVolumeMixerParam, music);
    mixer->AddGroup("MusicB", musicBVolumeMixerParam, music);
    mixer->AddGroup("Sfx", masterSfxVolumeMixerParam, master);
    mixer->SetFloat(masterMusicVolumeMixerParam, musicMasterMaxVolume);
    return mixer;
}

void AudioManager::OnAwake()
{
    // The authored set-up; a test or another scene may replace any of it before the first frame.
    if (!AudioMixer) AudioMixer = CreateMixer();
    if (Sfx.empty()) Sfx = AuthoredSfx();
    if (MusicNames.empty()) MusicNames = {"Music0", "Music1", "Music2", "Music3", "Music4"};
    // The mixer has to exist by now, since each new source looks up its output group in it.
    auto makeSource = [this](const std::string& name, const std::string& group) {
        engine::Node* child = engine::Node::Create(name, node());
        auto* s = child->AddComponent<engine::AudioSource>();
        s->outputAudioMixerGroup = AudioMixer->FindGroup(group);
        return s;
    };
    if (!MusicSourceA) MusicSourceA = makeSource("MusicSourceA", "MusicA");
    if (!MusicSourceB) MusicSourceB = makeSource("MusicSourceB", "MusicB");
    if (SfxAudioSources.empty())
        for (int i = 0; i < SfxSourceCount; ++i) SfxAudioSources.push_back(makeSource("SfxSource" + std::to_string(i), "Sfx"));
}

void AudioManager::Start()
{
    SfxLookup.clear();
    // The lookup holds copies of the entries, so a later change to the list does not reach it. If
    // two entries share an id, the last one wins. The type is written audio::Sfx because plain Sfx
    // means the member list here.
    for (const audio::Sfx& entry : Sfx) SfxLookup[entry.Id] = entry;
    currentMusicChannel = Channel::A;
}

void AudioManager::OnDestroy()
{
    stopFades(Channel::A);
    stopFades(Channel::B);
}

engine::AudioSource* AudioManager::source(Channel channel) const
{
    return channel == Channel::A ? MusicSourceA : MusicSourceB;
}

const char* AudioManager::parameter(Channel channel)
{
    return channel == Channel::A ? musicAVolumeMixerParam : musicBVolumeMixerParam;
}

engine::AudioSource* AudioManager::CurrentMusicAudioSource() const
{
    return source(currentMusicChannel);
}

std::shared_ptr<engine::AudioClip> AudioManager::CurrentMusicClip() const
{
    engine::AudioSource* s = CurrentMusicAudioSource();
    return s ? s->clip : nullptr;
}

// Uses the source's own time while it really plays, and otherwise estimates from the clock. With
// an offset of 10, a clock started at 100 and the time now 175, the estimate is 85; a looping last
// clip of 60 seconds turns that into 25. Before the first request the answer is 0.
float AudioManager::CurrentMusicTime() const
{
    engine::AudioSource* s = CurrentMusicAudioSource();
    if (s && s->clip && s->isPlaying()) return s->time();
    if (!musicClockRunning) return 0;
    float t = musicClockOffset + (engine::Time::unscaledTime - musicClockStart);
    // A known looping clip that is not sounding (no device decoded it, or it was cut) still wraps.
    if (LastMusicClip && lastMusicLoop && LastMusicClip->length() > 0) t = std::fmod(t, LastMusicClip->length());
    return t;
}

void AudioManager::fadeParameter(const std::string& name, float to, float duration, engine::Ease ease)
{
    if (AudioMixer) AudioMixer->Ramp(name, to, duration, ease);
}

engine::Routine AudioManager::endFade(Channel channel, float duration, bool fadingOut)
{
    // Waits in real time for the same duration as the mixer ramp, so the source is stopped only
    // when the fade is over.
    co_await engine::Wait::RealSeconds(duration);
    (fadingOut ? fadeOuts : fadeIns).erase(channel);
    if (!fadingOut) co_return;
    engine::AudioSource* s = source(channel);
    if (!s) co_return;
    s->Stop();
    s->clip = nullptr; // a later request of the same clip starts afresh
}

// Starts two things of equal length: the volume ramp in the mixer and the routine that tidies up
// after it. Callers run stopFades on the channel first; otherwise the stored handle of a running
// routine would be overwritten and it could no longer be stopped.
void AudioManager::fadeChannel(Channel channel, float duration, bool fadingOut)
{
    fadeParameter(parameter(channel), fadingOut ? musicChannelMinVolume : musicChannelMaxVolume, duration,
                  fadingOut ? engine::Ease::InCirc : engine::Ease::OutQuad);
    (fadingOut ? fadeOuts : fadeIns)[channel] = StartRoutine(endFade(channel, duration, fadingOut));
}

engine::Routine AudioManager::LoadAssets()
{
    auto* content = application::ContentManager::Instance();
    if (!content) {
        engine::Log::Warning("AudioManager: no content manager to load the \"audio\" archive with");
        co_return;
    }
    const std::string archive = application::ContentManager::AudioMusicContentAssetBundleName;
    // Awaited before the effects, so a remembered track can start without waiting for them.
    co_await LoadMusic(archive);
    // The effects' clips, matched to the authored entries by id.
    std::map<std::string, std::shared_ptr<engine::AudioClip>> effects;
    // The callback holds a reference to the local map, which stays alive because this routine
    // waits here until loading has ended.
    co_await content->LoadAllAssetsOfType(
        archive, SfxClipType(),
        [&effects](std::vector<application::AnyAsset> assets) -> engine::Routine {
            for (auto& a : assets)
                if (auto clip = std::static_pointer_cast<engine::AudioClip>(a)) effects[clip->name] = clip;
            co_return;
        },
        false, false);
    // Both the list and the lookup are updated, as they hold separate copies. An entry without a
    // matching clip keeps what it had.
    for (audio::Sfx& entry : Sfx)
        if (auto it = effects.find(entry.Id); it != effects.end()) entry.AudioClip = it->second;
    for (auto& [id, entry] : SfxLookup)
        if (auto it = effects.find(id); it != effects.end()) entry.AudioClip = it->second;
    if (musicLookup.empty() && effects.empty())
        engine::Log::Warning("AudioManager: the \"audio\" archive gave no clips; the game plays on silently");
}

// The archive name is taken by value so that it stays valid while the routine is suspended.
engine::Routine AudioManager::LoadMusic(std::string archive)
{
    auto* content = application::ContentManager::Instance();
    if (!content) co_return;
    co_await content->LoadAllAssetsOfType(
        archive, MusicClipType(),
        [this](std::vector<application::AnyAsset> assets) {
            std::vector<std::shared_ptr<engine::AudioClip>> clips;
            for (auto& a : assets) clips.push_back(std::static_pointer_cast<engine::AudioClip>(a));
            return onLoadedMusic(std::move(clips));
        },
        false, false);
    // `wantedMusic` is empty unless the latest request lacked its clip, and an empty name finds
    // nothing, so music already playing is not disturbed.
    const std::shared_ptr<engine::AudioClip> wanted = GetMusic(wantedMusic);
    if (!wanted || !musicClockRunning) co_return;
    // Taken before PlayMusic, which restarts the clock. A looping track requested at second 5 and
    // loaded at second 47 has reached 42; if it is 30 seconds long, it starts at 12. A track that
    // does not loop is passed 42, and startOnChannel limits that to its length.
    const float at = CurrentMusicTime();
    PlayMusic(wanted, wantedLoop && wanted->length() > 0 ? std::fmod(at, wanted->length()) : at, musicFadeInDuration, -1,
              wantedLoop);
}

engine::Routine AudioManager::onLoadedMusic(std::vector<std::shared_ptr<engine::AudioClip>> assets)
{
    co_await engine::Wait::NextFrame();
    // Both containers are emptied before the names are looked up, because GetMusic falls back to
    // this list and could otherwise return a clip from the earlier load.
    Music.clear();
    musicLookup.clear();
    for (const auto& clip : assets)
        if (clip && !clip->name.empty()) musicLookup[clip->name] = clip;
    // Keeps the list parallel to MusicNames: a missing track leaves a null at its index instead of
    // shifting the later ones.
    for (const std::string& name : MusicNames) Music.push_back(GetMusic(name));
    titleMusic = GetMusic(TitleMusicName);
}

std::shared_ptr<engine::AudioClip> AudioManager::GetMusic(const std::string& musicName) const
{
    if (musicName.empty()) return nullptr;
    if (auto it = musicLookup.find(musicName); it != musicLookup.end()) return it->second;
    for (const auto& clip : Music)
        if (clip && clip->name == musicName) return clip;
    return nullptr;
}

// Without a mixer or a session nothing changes, not even the mute flags. `useTweens` chooses
// between fading and setting the master and music volumes; the effects volume is set at once in
// both cases.
void AudioManager::ApplySessionParameters(const session::PlayerSession* playerSession, bool useTweens)
{
    if (!AudioMixer) {
        engine::Log::Warning("AudioMixer not assigned");
        return;
    }
    if (!playerSession) return;
    // The switches follow the saved ones too: after a restart with the music off, an effect meant
    // for silence-only must still play, and a muted effect must not start under a silent mixer.
    soundMuted = playerSession->SoundMuted;
    musicMuted = playerSession->MusicMuted;
    sfxMuted = playerSession->SfxMuted;
    const float master = playerSession->SoundMuted ? audioMinVolume : audioMaxVolume;
    const float music = playerSession->MusicMuted ? musicMasterMinVolume : musicMasterMaxVolume;
    if (useTweens) {
        fadeParameter(masterVolumeMixerParam, master, toggleAudioFadeDuration, engine::Ease::OutQuad);
        fadeParameter(masterMusicVolumeMixerParam, music, toggleAudioFadeDuration, engine::Ease::OutQuad);
    } else {
        AudioMixer->SetFloat(masterVolumeMixerParam, master);
        AudioMixer->SetFloat(masterMusicVolumeMixerParam, music);
    }
    AudioMixer->SetFloat(masterSfxVolumeMixerParam, playerSession->SfxMuted ? sfxMasterMinVolume : sfxMasterMaxVolume);
}

// The argument is the new state of the switch, so true unmutes despite the method's name.
// DoMuteMusic and DoMuteSfx read theirs the same way.
void AudioManager::DoMuteSound(bool isSoundOn)
{
    soundMuted = !isSoundOn;
    engine::Log::Info(isSoundOn ? "Unmuting sound" : "Muting sound");
    // An earlier fade is turned round from where it stands.
    fadeParameter(masterVolumeMixerParam, isSoundOn ? audioMaxVolume : audioMinVolume, toggleAudioFadeDuration,
                  engine::Ease::OutQuad);
}

void AudioManager::DoMuteMusic(bool isMusicOn)
{
    musicMuted = !isMusicOn;
    engine::Log::Info(isMusicOn ? "Unmuting music" : "Muting music");
    fadeParameter(masterMusicVolumeMixerParam, isMusicOn ? musicMasterMaxVolume : musicMasterMinVolume,
                  toggleAudioFadeDuration, engine::Ease::OutQuad);
}

void AudioManager::DoMuteSfx(bool isSfxOn)
{
    sfxMuted = !isSfxOn;
    // No fade here: effects already sounding change volume at once, and the flag keeps further
    // ones from starting.
    if (AudioMixer) AudioMixer->SetFloat(masterSfxVolumeMixerParam, isSfxOn ? sfxMasterMaxVolume : sfxMasterMinVolume);
}

void AudioManager::PlaySfx(const std::string& id)
{
    if (id.empty() || soundMuted || sfxMuted) return;
    auto it = SfxLookup.find(id);
    if (it == SfxLookup.end()) return;
    const audio::Sfx& entry = it->second;
    // The test is the music switch, not whether a track is sounding at the moment.
    if (entry.OnlyPlayIfNoMusic && !musicMuted) return;
    if (SfxAudioSources.empty()) return;
    // Takes the sources in turn: with six of them, index 5 is followed by 0. The source is stopped
    // before reuse, so its earlier effect ends even if unfinished.
    currentSfxAudioSource = (currentSfxAudioSource + 1) % int(SfxAudioSources.size());
    engine::AudioSource* s = SfxAudioSources[size_t(currentSfxAudioSource)];
    if (!s) return;
    s->Stop();
    s->volume = entry.Volume;
    s->clip = entry.AudioClip;
    s->loop = false;
    s->Play();
    // Counts the request even when the entry's clip has not been loaded.
    ++sfxPlayCounts[id];
}

void AudioManager::logAbsentTrack(const std::string& name) const
{
    // A name that belongs to the title or the playlist is expected to arrive while `musicToCome`
    // is set, so its absence is only information. A request by clip passes an empty name and gets
    // the warning.
    const bool track = !name.empty() && (name == TitleMusicName || std::count(MusicNames.begin(), MusicNames.end(), name) > 0);
    if (musicToCome && track)
        engine::Log::Info("AudioManager: " + name + " plays when the music has come");
    else
        engine::Log::Warning("Missing audio clip");
}

void AudioManager::PlayMusic(std::shared_ptr<engine::AudioClip> audioClip, float startTime, float fadeInDuration,
                             float fadeOutDuration, bool loop)
{
    playMusic(std::move(audioClip), startTime, fadeInDuration, fadeOutDuration, loop, "");
}

void AudioManager::playMusic(std::shared_ptr<engine::AudioClip> audioClip, float startTime, float fadeInDuration,
                             float fadeOutDuration, bool loop, const std::string& name)
{
    // The clock that stands in for the music's playback time starts with every request.
    musicClockRunning = true;
    musicClockStart = engine::Time::unscaledTime;
    musicClockOffset = std::max(0.0f, startTime);
    // A new request replaces one still waiting for its clip. The overloads that know a name set it
    // again after this method returns, and they must do so afterwards because of this line.
    wantedMusic.clear();
    // Without a clip the current track plays on. Only the clock and the loop choice are kept, for
    // LoadMusic to use.
    if (!audioClip) {
        logAbsentTrack(name);
        wantedLoop = loop;
        return;
    }
    LastMusicClip = audioClip;
    lastMusicLoop = loop;
    lastMusicStartTime = startTime;
    engine::Log::Info("Playing music " + audioClip->name);
    // A negative duration means the default; zero is kept as given.
    if (fadeInDuration < 0) fadeInDuration = musicFadeInDuration;
    if (fadeOutDuration < 0) fadeOutDuration = musicFadeOutDuration;

    engine::AudioSource* current = source(currentMusicChannel);
    // The clip already on the current channel is not restarted, and the requested start time does
    // not move it.
    if (current && current->clip == audioClip) {
        if (!IsFadingOut(currentMusicChannel)) return; // the track simply continues
        // Brought back while fading out: turn the fade round from where it is.
        stopFades(currentMusicChannel);
        musicClockOffset = current->time();
        fadeChannel(currentMusicChannel, fadeInDuration, false);
        return;
    }
    // With A current, A fades out while B starts and becomes current. A further request goes back
    // to A, even if A is still fading out; startOnChannel then ends that fade and reuses the
    // source.
    fadeOutChannel(currentMusicChannel, fadeOutDuration);
    const Channel other = currentMusicChannel == Channel::A ? Channel::B : Channel::A;
    startOnChannel(other, audioClip, startTime, fadeInDuration, loop);
    currentMusicChannel = other;
}

void AudioManager::PlayMusic(int index, float startTime, float fadeInDuration, float fadeOutDuration)
{
    std::shared_ptr<engine::AudioClip> clip;
    // Before loading, the list can be empty while the name below is still found, so a request by
    // index can wait for its clip too. An index outside both lists gives no clip and no name.
    if (index >= 0 && size_t(index) < Music.size()) clip = Music[size_t(index)];
    const std::string name = index >= 0 && size_t(index) < MusicNames.size() ? MusicNames[size_t(index)] : "";
    playMusic(clip, startTime, fadeInDuration, fadeOutDuration, true, name);
    if (!clip) wantedMusic = name;
}

void AudioManager::PlayMusic(const std::string& musicName, float startTime, float fadeInDuration,
                             float fadeOutDuration, bool loop)
{
    std::shared_ptr<engine::AudioClip> clip = GetMusic(musicName);
    playMusic(clip, startTime, fadeInDuration, fadeOutDuration, loop, musicName);
    if (!clip) wantedMusic = musicName;
}

// Goes back to the start time of the last request, not to where the track stopped. If that clip is
// still on the current channel, it continues, and a fade-out in progress is reversed.
void AudioManager::ResumeMusic()
{
    if (LastMusicClip)
        PlayMusic(LastMusicClip, lastMusicStartTime, -1, -1, lastMusicLoop);
    else
        PlayMusic(TitleMusicName, 0, -1, -1, true); // by name: a page's music may come later
}

void AudioManager::FadeOutMusic(float fadeOutDuration)
{
    if (fadeOutDuration < 0) fadeOutDuration = musicFadeOutDuration;
    // Forgets a track still waiting for its clip, so a load that finishes later does not break the
    // silence. LastMusicClip is kept for ResumeMusic.
    wantedMusic.clear();
    // Both channels are faded because both can be sounding during a crossfade.
    fadeOutChannel(Channel::A, fadeOutDuration);
    fadeOutChannel(Channel::B, fadeOutDuration);
}

void AudioManager::stopFades(Channel channel)
{
    for (auto* fades : {&fadeIns, &fadeOuts}) {
        auto it = fades->find(channel);
        if (it == fades->end()) continue;
        // The handle is copied first because erasing the entry invalidates the iterator.
        const engine::RoutineHandle ending = it->second;
        fades->erase(it);
        StopRoutine(ending);
    }
    // The volume stays where the stopped fade had brought it.
    float now = 0;
    if (AudioMixer && AudioMixer->GetFloat(parameter(channel), now)) AudioMixer->SetFloat(parameter(channel), now);
}

void AudioManager::startOnChannel(Channel channel, std::shared_ptr<engine::AudioClip> clip, float startTime,
                                  float fadeIn, bool loop)
{
    engine::AudioSource* s = source(channel);
    engine::Log::Info("Audio.playing " + clip->name + " on channel " + (channel == Channel::A ? "A" : "B"));
    // Must come before the new clip is set: the ending routine of an old fade-out would otherwise
    // stop the source and clear its clip in the middle of the new track.
    stopFades(channel);
    if (!s || !AudioMixer) return;
    s->Stop();
    s->clip = clip;
    s->loop = loop;
    // A start time of 95 on a clip of 90 seconds becomes 90, and a negative one becomes 0. The
    // clock then takes the position the source reports.
    s->SetTime(std::clamp(startTime, 0.0f, clip->length()));
    musicClockOffset = s->time();
    // Set before Play, so the track does not sound at the channel's previous volume before its
    // fade-in begins.
    AudioMixer->SetFloat(parameter(channel), musicChannelMinVolume);
    s->Play();
    fadeChannel(channel, fadeIn, false);
}

void AudioManager::fadeOutChannel(Channel channel, float duration)
{
    stopFades(channel);
    if (!AudioMixer) return;
    fadeChannel(channel, duration, true);
}

// Lets callers play an effect without holding the manager; when no manager exists, the call does
// nothing.
void PlaySfx(const std::string& id)
{
    if (auto* audio = AudioManager::Instance()) audio->PlaySfx(id);
}

} // namespace spectrel::audio
