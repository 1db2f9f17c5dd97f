#pragma once
// The game's music and sound effects, synthesised from code: soft pads, FM bells, plucked strings
// and a bass through a plate-like reverb, deterministic for a seed.
#include <cstdint>
#include <string>
#include <vector>

namespace vantor::content {

// Music is stereo at the full rate: heard on headphones, its voices sit apart and its top end is
// there. Effects stay mono at half the rate: short, centred, and small in the archive.
inline constexpr int MusicRate = 44100, MusicChannels = 2;
inline constexpr int SfxRate = 22050, SfxChannels = 1;

struct SynthClip {
    std::string Entry;  // path inside audio.zip without extension, e.g. "AudioClip/Title" or "Sfx/Heart"
    int Rate = SfxRate;
    int Channels = SfxChannels;
    std::vector<float> Samples; // interleaved when stereo
    bool Loop = false;  // music loops; its last and first milliseconds must join without a seam
    double Tempo = 0;   // beats per minute (music)
    std::string Key;    // e.g. "D major"
    std::string Description;
};

// Every clip the game needs: the title track, the indexed tracks "Music0".."Music4" and the effects.
std::vector<std::string> AudioClipEntries();
// The effect ids the game plays.
std::vector<std::string> SfxIds();

// Renders one clip. `titleTriggers` are the title music's trigger times in seconds (from the markup
// the generator writes); the title track accents each of them.
SynthClip SynthesiseClip(const std::string& entry, uint64_t seed, const std::vector<double>& titleTriggers);

// The trigger times of a "Label:MM:SS.sss" markup, in line order.
std::vector<double> ParseTriggerMarkup(const std::string& markup);

} // namespace vantor::content
