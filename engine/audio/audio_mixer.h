#pragma once
// A mixer: a tree of named groups whose volumes follow named decibel parameters
// (gain = 10^(dB / 20); -80 dB is silence).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/ease.h"

namespace engine {

class AudioMixer;

// One exposed parameter: a value, or a ramp to one read at the moment of asking (unscaled time).
struct AudioMixerParameter {
    float value = 0;
    float from = 0;
    float start = 0;
    float duration = 0; // 0: no ramp
    Ease ease = Ease::Linear;

    float At(float now) const;
};

// A group sources are routed through; its gain multiplies with every parent's.
class AudioMixerGroup {
public:
    std::string name;
    std::string volumeParameter; // the exposed parameter that sets this group's volume; empty: 0 dB
    std::shared_ptr<AudioMixerGroup> parent;

    // Linear gain of this group and every group above it; 0 when any of them is at -80 dB.
    float Gain() const;

private:
    friend class AudioMixer;
    std::shared_ptr<std::map<std::string, AudioMixerParameter>> parameters; // shared with the mixer
};

class AudioMixer {
public:
    static constexpr float MinDecibels = -80;
    static constexpr float MaxDecibels = 20;

    AudioMixer();

    // Adds a group under `parent` (a root when null). A non-empty `volumeParameter` is exposed at 0 dB.
    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& name, const std::string& volumeParameter = "",
                                              std::shared_ptr<AudioMixerGroup> parent = nullptr);
    // The first group with this name, or nullptr.
    std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& name) const;
    const std::vector<std::shared_ptr<AudioMixerGroup>>& Groups() const { return groups; }

    void ExposeParameter(const std::string& name, float decibels = 0);
    // False when no parameter has this name. Values are limited to -80 .. 20 dB. Setting a value
    // ends any ramp of the parameter; reading one mid-ramp gives where the ramp stands now.
    bool SetFloat(const std::string& name, float decibels);
    bool GetFloat(const std::string& name, float& decibels) const;
    // Moves the parameter from where it stands to `decibels` over `seconds` of unscaled time along
    // `ease`. The mix reads it as it plays, so a fade needs no frame of the game's loop.
    bool Ramp(const std::string& name, float decibels, float seconds, Ease ease);

    static float DecibelsToGain(float decibels);

private:
    std::shared_ptr<std::map<std::string, AudioMixerParameter>> parameters;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups;
};

} // namespace engine
