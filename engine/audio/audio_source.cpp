#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/time.h"

namespace engine {

// A source's decoder and the state of its resampling between two decoded frames.
struct AudioVoice {
    std::unique_ptr<AudioStream> stream;
    std::vector<float> buffer; // decoded frames, the clip's channels interleaved
    int buffered = 0;
    int next = 0;
    bool ended = false;
    float a[2] = {0, 0}, b[2] = {0, 0}; // the two decoded frames the output lies between
    double phase = 0;
    float gain = -1; // the gain the last block ended on; -1 before the first

    bool NextFrame(float* frame, bool loop)
    {
        const int channels = stream->Channels();
        if (next >= buffered && !ended) {
            buffered = stream->Read(buffer.data(), int(buffer.size()) / channels);
            if (buffered == 0 && loop && stream->Seek(0)) buffered = stream->Read(buffer.data(), int(buffer.size()) / channels);
            next = 0;
            if (buffered == 0) ended = true;
        }
        if (ended) {
            frame[0] = frame[1] = 0;
            return false;
        }
        frame[0] = buffer[size_t(next) * size_t(channels)];
        frame[1] = channels > 1 ? buffer[size_t(next) * size_t(channels) + 1] : frame[0];
        ++next;
        return true;
    }
};

namespace {

int nextId = 1;

std::map<int, AudioSource*>& LiveSources()
{
    // Never destroyed: sources owned by other statics may outlive any ordinary static. Ordered by
    // creation, so a mix adds its sources in the same order every run.
    static auto* sources = new std::map<int, AudioSource*>();
    return *sources;
}

} // namespace

void AudioSourcesMix(float* out, int frames)
{
    for (auto& [id, source] : LiveSources()) source->MixInto(out, frames);
}

AudioSource::AudioSource() : id(nextId++)
{
    LiveSources()[id] = this;
}

AudioSource::AudioSource(const AudioSource& other)
    : CloneableComponent<AudioSource>(other), clip(other.clip), loop(other.loop), volume(other.volume),
      outputAudioMixerGroup(other.outputAudioMixerGroup), id(nextId++)
{
    LiveSources()[id] = this;
}

AudioSource::~AudioSource()
{
    LiveSources().erase(id);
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
    if (playing) StartVoice();
}

void AudioSource::Play()
{
    if (!clip) return;
    if (clip != activeClip) {
        activeClip = clip;
        position = 0;
    } else if (playing && !timeSet) {
        position = 0; // Play on a playing or paused source starts it again
    }
    timeSet = false;
    playing = true;
    paused = false;
    startedFrame = Time::frameCount;
    StartVoice();
}

void AudioSource::Stop()
{
    voice.reset();
    playing = false;
    paused = false;
    position = 0;
    timeSet = false;
}

void AudioSource::Pause()
{
    if (!playing || paused) return;
    paused = true;
}

void AudioSource::UnPause()
{
    if (!playing || !paused) return;
    paused = false;
    startedFrame = Time::frameCount;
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
    advance(Time::frameCount != startedFrame ? Time::unscaledDeltaTime : 0.0);
}

void AudioSource::AdvanceClocks(double seconds)
{
    for (auto& [id, source] : LiveSources())
        if (source->isPlaying() && source->clip == source->activeClip) source->advance(seconds);
}

void AudioSource::advance(double seconds)
{
    position += seconds;
    double length = activeClip ? activeClip->length() : 0.0;
    if (length <= 0 || position >= length) {
        if (loop && length > 0) {
            position = std::fmod(position, length);
        } else {
            Stop();
        }
    }
}

void AudioSource::OnDisable()
{
    Stop();
}

void AudioSource::StartVoice()
{
    voice.reset();
    if (!activeClip) return;
    auto v = std::make_unique<AudioVoice>();
    v->stream = activeClip->OpenStream();
    if (!v->stream) return;
    v->stream->Seek(int64_t(std::floor(position * v->stream->Frequency())));
    v->buffer.resize(size_t(1024) * size_t(v->stream->Channels()));
    v->NextFrame(v->a, loop);
    v->NextFrame(v->b, loop);
    voice = std::move(v);
}

void AudioSource::MixInto(float* out, int frames)
{
    if (!isPlaying() || !voice) return;
    AudioVoice& v = *voice;
    const float target = EffectiveVolume();
    const float start = v.gain < 0 ? target : v.gain;
    v.gain = target;
    if (start <= 0 && target <= 0) {
        // Silent: still keep the stream in step with the clock.
        const double step = double(v.stream->Frequency()) / AudioDevice::Frequency;
        v.phase += step * frames;
        while (v.phase >= 1) {
            v.phase -= 1;
            v.a[0] = v.b[0];
            v.a[1] = v.b[1];
            v.NextFrame(v.b, loop);
        }
        return;
    }
    const double step = double(v.stream->Frequency()) / AudioDevice::Frequency;
    for (int i = 0; i < frames; ++i) {
        // A parameter change ramps over the block, so a fade never steps audibly.
        const float gain = start + (target - start) * float(i + 1) / float(frames);
        const float t = float(v.phase);
        out[2 * i] += gain * (v.a[0] + (v.b[0] - v.a[0]) * t);
        out[2 * i + 1] += gain * (v.a[1] + (v.b[1] - v.a[1]) * t);
        v.phase += step;
        while (v.phase >= 1) {
            v.phase -= 1;
            v.a[0] = v.b[0];
            v.a[1] = v.b[1];
            v.NextFrame(v.b, loop);
        }
    }
}

} // namespace engine
