/*
 * Turns decibel parameters looked up by name into the linear gain a source is played at. A mixer
 * and the groups it adds share one parameter map, so a set or ramp reaches them at the next
 * `Gain`. Ramps are stored, not stepped: a read works out the value from the unscaled clock.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace engine {

// The result lies between 0.0001 and 10; -20 dB gives 0.1. Since the bottom is not zero, `Gain`
// tests for silence itself.
float AudioMixer::DecibelsToGain(float decibels)
{
    return std::pow(10.0f, std::clamp(decibels, MinDecibels, MaxDecibels) / 20.0f);
}

float AudioMixerParameter::At(float now) const
{
    // Also keeps a plain value (duration 0) from reaching the division below. Halfway along a
    // linear ramp from -40 to 0 dB, the next line gives -40 + 40 * 0.5 = -20.
    if (duration <= 0 || now >= start + duration) return value;
    return from + (value - from) * Evaluate(ease, (now - start) / duration);
}

float AudioMixerGroup::Gain() const
{
    float gain = 1.0f;
    int depth = 0;
    // The depth limit ends the walk should the parents form a loop.
    for (const AudioMixerGroup* g = this; g && depth < 64; g = g->parent.get(), ++depth) {
        if (g->volumeParameter.empty() || !g->parameters) continue;
        auto it = g->parameters->find(g->volumeParameter);
        if (it == g->parameters->end()) continue;
        const float decibels = it->second.At(Time::unscaledTime);
        if (decibels <= AudioMixer::MinDecibels) return 0.0f; // the bottom of the scale is silence
        gain *= AudioMixer::DecibelsToGain(decibels);
    }
    return gain;
}

AudioMixer::AudioMixer() : parameters(std::make_shared<std::map<std::string, AudioMixerParameter>>()) {}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& name, const std::string& volumeParameter,
                                                      std::shared_ptr<AudioMixerGroup> parent)
{
    auto group = std::make_shared<AudioMixerGroup>();
    group->name = name;
    group->volumeParameter = volumeParameter;
    group->parent = std::move(parent);
    group->parameters = parameters;
    if (!volumeParameter.empty() && !parameters->count(volumeParameter)) (*parameters)[volumeParameter] = {};
    groups.push_back(group);
    return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(const std::string& name) const
{
    for (const auto& g : groups)
        if (g->name == name) return g;
    return nullptr;
}

void AudioMixer::ExposeParameter(const std::string& name, float decibels)
{
    (*parameters)[name] = {std::clamp(decibels, MinDecibels, MaxDecibels)};
}

bool AudioMixer::SetFloat(const std::string& name, float decibels)
{
    auto it = parameters->find(name);
    if (it == parameters->end()) return false;
    if (std::isnan(decibels)) return false;
    it->second = {std::clamp(decibels, MinDecibels, MaxDecibels)};
    return true;
}

bool AudioMixer::Ramp(const std::string& name, float decibels, float seconds, Ease ease)
{
    auto it = parameters->find(name);
    if (it == parameters->end() || std::isnan(decibels)) return false;
    // Negated so that a NaN duration also sets the value at once.
    if (!(seconds > 0)) return SetFloat(name, decibels);
    const float now = Time::unscaledTime;
    // The right side is built before it is assigned, so a ramp begun during another starts where
    // that one stands.
    it->second = {std::clamp(decibels, MinDecibels, MaxDecibels), it->second.At(now), now, seconds, ease};
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& decibels) const
{
    auto it = parameters->find(name);
    if (it == parameters->end()) return false;
    decibels = it->second.At(Time::unscaledTime);
    return true;
}

} // namespace engine
