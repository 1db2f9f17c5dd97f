#include "engine/audio/audio_source.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/app/game_loop.h"
#include "engine/audio/audio_device.h"
#include "engine/core/time.h"

namespace engine {

namespace {

int channelOwner[AudioDevice::ChannelCount] = {}; // source id holding each mixer channel, 0 for none
int nextId = 1;

std::set<AudioSource*>& LiveSources()
{
    // Never destroyed: sources owned by other statics may outlive any ordinary static.
    static auto* sources = new std::set<AudioSource*>();
    return *sources;
}

} // namespace

// Called by AudioDevice::Close: every source lets go of its channel and its partial chunk.
void AudioSourcesForgetChannels()
{
    for (AudioSource* source : LiveSources()) source->StopOutput();
}

AudioSource::AudioSource() : id(nextId++)
{
    LiveSources().insert(this);
}

AudioSource::AudioSource(const AudioSource& other)
    : CloneableComponent<AudioSource>(other), clip(other.clip), loop(other.loop), volume(other.volume),
      outputAudioMixerGroup(other.outputAudioMixerGroup), id(nextId++)
{
    LiveSources().insert(this);
}

AudioSource::~AudioSource()
{
    StopOutput();
    LiveSources().erase(this);
}

float AudioSource::time() const
{
    return clip && clip == activeClip ? float(position) : 0.0f;
}

void AudioSource::SetTime(float seconds)
{
    if (!clip) return;
    if (clip != activeClip) {
        Stop();
        activeClip = clip;
    }
    position = std::clamp(double(std::isnan(seconds) ? 0.0f : seconds), 0.0, double(clip->length()));
    timeSet = true;
    if (isPlaying()) {
        StopOutput();
        StartOutput();
    }
}

void AudioSource::Play()
{
    if (!clip) return;
    if (clip != activeClip) {
        StopOutput();
        activeClip = clip;
        position = 0;
    } else if (playing && !timeSet) {
        position = 0; // Play on a playing or paused source starts it again
    }
    timeSet = false;
    StopOutput();
    playing = true;
    paused = false;
    startedFrame = Time::frameCount;
    StartOutput();
}

void AudioSource::Stop()
{
    StopOutput();
    playing = false;
    paused = false;
    position = 0;
    timeSet = false;
}

void AudioSource::Pause()
{
    if (!playing || paused) return;
    paused = true;
    if (OwnsChannel()) Mix_Pause(channel);
}

void AudioSource::UnPause()
{
    if (!playing || !paused) return;
    paused = false;
    startedFrame = Time::frameCount;
    if (OwnsChannel()) Mix_Resume(channel);
    else StartOutput();
}

float AudioSource::EffectiveVolume() const
{
    float gain = outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f;
    return std::clamp(volume, 0.0f, 1.0f) * gain;
}

void AudioSource::Update()
{
    if (!playing || paused) return;
    if (clip != activeClip) { // the clip was swapped under a playing source
        Stop();
        return;
    }
    if (Time::frameCount != startedFrame) position += Time::unscaledDeltaTime;
    double length = activeClip ? activeClip->length() : 0.0;
    if (length <= 0 || position >= length) {
        if (loop && length > 0) {
            position = std::fmod(position, length);
        } else {
            Stop();
            return;
        }
    }
    // A loop that began part-way plays its tail once, then the whole clip over and over.
    // (A loop started at its very end, or without a free channel, picks up the whole clip here too.)
    if (loop && !loopedOnce && (!OwnsChannel() || !Mix_Playing(channel))) {
        StopOutput();
        double keep = position;
        position = 0;
        StartOutput();
        position = keep;
    }
    ApplyVolume();
}

void AudioSource::OnDisable()
{
    Stop();
}

bool AudioSource::OwnsChannel() const
{
    return channel >= 0 && channel < AudioDevice::ChannelCount && channelOwner[channel] == id &&
           AudioDevice::IsOpen();
}

void AudioSource::StartOutput()
{
    if (!activeClip) return;
    if (!AudioDevice::IsOpen() && !AudioDevice::IsSilent()) {
        // Opened on first use; outside a windowed loop (tests, tools) that is the dummy output.
        GameLoop* loop = GameLoop::Current();
        AudioDevice::Open(!loop || loop->IsHeadless());
    }
    Mix_Chunk* full = activeClip->Chunk();
    if (!full) return;
    Uint32 offset = Uint32(std::floor(position * AudioDevice::Frequency())) * Uint32(AudioDevice::BytesPerFrame());
    if (offset >= full->alen) return;
    Mix_Chunk* toPlay = full;
    if (offset > 0) {
        tail = Mix_QuickLoad_RAW(full->abuf + offset, full->alen - offset);
        if (!tail) return;
        toPlay = tail;
    }
    loopedOnce = loop && offset == 0;
    int ch = Mix_PlayChannel(-1, toPlay, loopedOnce ? -1 : 0);
    if (ch < 0 || ch >= AudioDevice::ChannelCount) {
        // Every channel is busy: this source stays silent but keeps its clock.
        if (ch >= 0) Mix_HaltChannel(ch);
        if (tail) { Mix_FreeChunk(tail); tail = nullptr; }
        return;
    }
    channel = ch;
    channelOwner[ch] = id;
    ApplyVolume();
}

void AudioSource::StopOutput()
{
    if (OwnsChannel()) {
        Mix_HaltChannel(channel);
        channelOwner[channel] = 0;
    }
    channel = -1;
    if (tail) {
        if (AudioDevice::IsOpen()) Mix_FreeChunk(tail); // halts any channel still reading it
        tail = nullptr;
    }
}

void AudioSource::ApplyVolume()
{
    if (OwnsChannel()) Mix_Volume(channel, int(std::lround(EffectiveVolume() * MIX_MAX_VOLUME)));
}

} // namespace engine
