#pragma once
// Synthesises every clip in parallel, checks what the game will decode, and writes audio.zip.
#include <cstdint>
#include <string>
#include <vector>

namespace vantor::content {

// Loudness bands the generator enforces (dBFS, measured on the decoded Ogg).
inline constexpr double MaxPeakDb = -1.0;
inline constexpr double MusicRmsMinDb = -24.0, MusicRmsMaxDb = -16.0;   // RMS of the whole track
inline constexpr double SfxLoudestMinDb = -26.0, SfxLoudestMaxDb = -8.0; // RMS of the loudest 100 ms
inline constexpr double MusicSilenceDb = -45.0; // no second of a track may be quieter
inline constexpr double SeamMaxDb = 3.0;        // level step between a loop's last and first 20 ms

struct AudioClipFigures {
    std::string Entry;
    std::string Key, Description;
    double Tempo = 0;
    double Seconds = 0;
    double PeakDb = -120, RmsDb = -120, LoudestDb = -120;
    double SeamDb = 0;   // loops: level difference across the seam
    double SeamJump = 0; // loops: sample step across the seam against the steps around it
    size_t Bytes = 0;
};

struct AudioArchiveReport {
    std::vector<std::string> Problems;
    std::vector<AudioClipFigures> Clips;
    size_t ArchiveBytes = 0;
    std::string Summary;
};

// Measures a decoded clip (mono samples at the synthesis rate) and lists what makes it unfit.
std::vector<std::string> CheckAudioClip(const std::vector<float>& samples, int rate, bool loop, bool music,
                                        AudioClipFigures& figures);

// Renders, encodes, decodes and checks every clip; writes `path` only when all pass.
AudioArchiveReport WriteAudioArchive(const std::string& path, uint64_t seed, const std::string& titleTriggerMarkup);

} // namespace vantor::content
