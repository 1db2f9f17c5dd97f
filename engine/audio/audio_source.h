#pragma once
// Plays one clip at a time through a mixer group. Its clock advances with the frames (real time), so
// playback positions are the same in a headless run and when the output is silent; the output mixes
// the source's own decoder stream, kept at the clock's position.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/component.h"

namespace engine {

struct AudioVoice;

class AudioSource : public CloneableComponent<AudioSource> {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;                                       // 0..1, times the group's gain
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup; // none: straight to the output

    AudioSource();
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Playback position in seconds within `clip`; 0 for a clip that has not been positioned.
    float time() const;
    // Limited to 0 .. the clip's length; takes effect at once when playing, else at the next Play.
    void SetTime(float seconds);
    bool isPlaying() const { return playing && !paused; }

    // Starts `clip` from its position (0 after Stop or a clip change, or what SetTime set); a playing
    // or paused source starts again from the beginning unless SetTime was called since.
    void Play();
    void Stop();
    void Pause();
    void UnPause();

    // What the output hears: volume x the group chain's gain.
    float EffectiveVolume() const;

    // Adds `frames` output frames of this source to `out` (stereo at the output's rate).
    void MixInto(float* out, int frames);

    // Frames a still window slept through run no updates: every playing source's clock moves on
    // by them here, so playback positions (and what follows the music) keep to real time.
    static void AdvanceClocks(double seconds);

protected:
    void Update() override;
    void OnDisable() override;

private:
    void StartVoice();
    void advance(double seconds);

    std::shared_ptr<AudioClip> activeClip; // the clip `position` belongs to
    double position = 0;
    bool playing = false;
    bool paused = false;
    int startedFrame = -1; // the frame of Play, whose time does not count
    int id = 0;            // mixing order
    bool timeSet = false;  // SetTime since the last Play
    std::unique_ptr<AudioVoice> voice;
};

} // namespace engine
