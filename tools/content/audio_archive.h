#pragma once
// Synthesises every clip in parallel, checks what the game will decode, and writes audio.zip.
#include <complex>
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
// Vorbis quality: music at the lowest setting that keeps its top end and stereo image (measured on
// the decoded tracks: the energy above 6 kHz and the centroid stay those of the synthesis), effects
// as before.
inline constexpr float MusicQuality = 0.2f, SfxQuality = 0.3f;

struct AudioClipFigures {
    std::string Entry;
    std::string Key, Description;
    double Tempo = 0;
    double Seconds = 0;
    double PeakDb = -120, RmsDb = -120, LoudestDb = -120;
    double SeamDb = 0;   // loops: level difference across the seam
    double SeamJump = 0; // loops: sample step across the seam against the steps around it
    size_t Bytes = 0;
    int Rate = 0, Channels = 0;
    double KbPerSecond = 0;     // the encoded stream's bit rate
    double Above6kPercent = 0;  // share of the energy above 6 kHz
    double CentroidHz = 0;      // the spectral centroid: where the energy sits, on average
};

// In-place radix-2 FFT (the size a power of two), for the spectrum figures and their tests.
void Fft(std::vector<std::complex<double>>& x);

// Where a clip's energy lies in frequency, from the averaged power spectrum of its channels.
struct SpectrumFigures {
    double Above6kPercent = 0, CentroidHz = 0;
};
SpectrumFigures MeasureSpectrum(const std::vector<float>& interleaved, int channels, int rate);

struct AudioArchiveReport {
    std::vector<std::string> Problems;
    std::vector<AudioClipFigures> Clips;
    size_t ArchiveBytes = 0;
    std::string Summary;
};

// Measures a decoded clip (interleaved samples) and lists what makes it unfit. Levels count every
// channel; a loop's seam must join in each.
std::vector<std::string> CheckAudioClip(const std::vector<float>& samples, int channels, int rate, bool loop, bool music,
                                        AudioClipFigures& figures);

// The web page's audio archives, written beside audio.zip: the same effects, packed into its first
// download, and the music, mono at half the rate, which the page fetches once its first screen shows.
inline constexpr const char* WebAudioArchiveName = "audio-web.zip";
inline constexpr const char* WebMusicArchiveName = "music-web.zip";

// What the archives' bytes depend on: the sound code, the seed, the title's triggers and the
// Vorbis encoder. Equal keys, equal archives, so a build can take them from its cache.
std::string AudioArchiveKey(uint64_t seed, const std::string& titleTriggerMarkup);

// Renders, encodes, decodes and checks every clip; writes `path` (and the page's archive beside it)
// only when all pass.
AudioArchiveReport WriteAudioArchive(const std::string& path, uint64_t seed, const std::string& titleTriggerMarkup);

} // namespace vantor::content
