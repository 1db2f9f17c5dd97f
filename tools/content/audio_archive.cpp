/*
 * Builds the game's audio archives from synthesised clips. Worker threads each take a clip, render
 * it, encode it as Ogg Vorbis, decode that again and measure the decoded samples, so the figures
 * and checks include what the codec did to the sound. Each clip fills its own result slot; once
 * the workers are joined, one thread packs the slots in entry order and writes three archives, but
 * only if no clip has a problem. The cache key is computed apart from this, from the inputs alone.
 */
#include "tools/content/audio_archive.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <array>
#include <complex>
#include <filesystem>
#include <cstdio>
#include <thread>

#include <vorbis/codec.h>

#include "engine/audio/audio_stream.h"
#include "engine/audio/ogg_vorbis_encoder.h"
#include "engine/content/archive_writer.h"
#include "tools/content/audio_synth.h"

namespace vantor::content {
namespace {

// Silence has no logarithm, so tiny values stop at -180 dB, which is also what 1e-9 itself would
// give. An amplitude of 0.5 gives about -6 dB.
double Db(double linear) { return linear > 1e-9 ? 20.0 * std::log10(linear) : -180.0; }

// Root mean square over the frames [from, to) of every channel.
double Rms(const std::vector<float>& s, int channels, size_t from, size_t to) {
    // A window may run past the end and is cut to the clip. An empty one returns 0, which Db turns
    // into -180.
    to = std::min(to, s.size() / size_t(channels));
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from * size_t(channels); i < to * size_t(channels); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double((to - from) * size_t(channels)));
}

// Every argument travels as a double, so a format may hold only floating-point conversions, and
// integers must be converted first. Arguments the format doesn't use are ignored, and text beyond
// 255 characters is cut.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0, double e = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e);
    return buffer;
}

struct Decoded {
    std::vector<float> Samples;
    int Channels = 0, Rate = 0;
};

Decoded Decode(const std::vector<uint8_t>& ogg) {
    Decoded out;
    auto stream = engine::AudioStream::Open(std::make_shared<const std::vector<uint8_t>>(ogg));
    // A stream that won't open leaves zero channels and rate 0. The caller sees the mismatch with
    // the synthesised clip and reports it.
    if (!stream) return out;
    out.Channels = stream->Channels();
    out.Rate = stream->Frequency();
    // Read counts frames, not single samples, so both the buffer size and the insertion below
    // multiply by the channel count.
    std::vector<float> block(size_t(4096) * size_t(out.Channels));
    for (int n; (n = stream->Read(block.data(), 4096)) > 0;)
        out.Samples.insert(out.Samples.end(), block.begin(), block.begin() + long(n) * out.Channels);
    return out;
}

// One channel of interleaved samples.
std::vector<float> Channel(const std::vector<float>& s, int channels, int channel) {
    std::vector<float> out(s.size() / size_t(channels));
    for (size_t i = 0; i < out.size(); ++i) out[i] = s[i * size_t(channels) + size_t(channel)];
    return out;
}


// The page's copy of a track: both channels to one and half the rate through a windowed-sinc
// low-pass, read round the loop so its seam stays whole.
std::vector<float> MonoHalfRate(const std::vector<float>& stereo) {
    // An odd count gives the kernel a middle tap, number 15, so the filter is symmetric around the
    // frame it computes and adds no delay.
    constexpr int Taps = 31;
    static const std::array<double, Taps> kernel = [] {
        std::array<double, Taps> k{};
        double sum = 0;
        for (int i = 0; i < Taps; ++i) {
            const double x = i - (Taps - 1) / 2.0;
            // The cutoff is 0.45 of the input's Nyquist frequency, just under the 0.5 that
            // survives halving the rate, which leaves some room for the roll-off. The middle tap
            // is set to 1 because the formula would divide zero by zero there. The next line
            // tapers the sinc with a Blackman window.
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x * 0.45) / (M_PI * x * 0.45);
            k[size_t(i)] = sinc * (0.42 - 0.5 * std::cos(2 * M_PI * i / (Taps - 1)) + 0.08 * std::cos(4 * M_PI * i / (Taps - 1)));
            sum += k[size_t(i)];
        }
        // Weights that sum to 1 keep the level of low frequencies unchanged.
        for (double& v : k) v /= sum;
        return k;
    }();
    const size_t frames = stereo.size() / 2;
    std::vector<float> out(frames / 2);
    for (size_t o = 0; o < out.size(); ++o) {
        double v = 0;
        for (int t = 0; t < Taps; ++t) {
            // Adding the frame count first keeps the unsigned sum from going below zero. For
            // output 0, tap 0 reads frame frames - 15, near the loop's end, and tap 15 reads frame
            // 0.
            const size_t at = (2 * o + frames + size_t(t) - (Taps - 1) / 2) % frames;
            v += kernel[size_t(t)] * 0.5 * (double(stereo[2 * at]) + stereo[2 * at + 1]);
        }
        out[o] = float(v);
    }
    return out;
}

} // namespace

void Fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    // Reorders the input by reversed index bits, with j counting upward from its top bit. For n =
    // 8, i = 1, 2, 3 give j = 4, 2, 6. Swapping only when i < j keeps a pair from being swapped
    // back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    // Each pass joins neighbouring transforms of half the length into one of length len. The
    // factor wk restarts at 1 in every block, so rounding from the repeated multiplication can't
    // build up across blocks. The result is not divided by n.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = x[i + k], v = x[i + k + len / 2] * wk;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
        }
    }
}

SpectrumFigures MeasureSpectrum(const std::vector<float>& s, int channels, int rate) {
    constexpr size_t N = 4096;
    const size_t frames = s.size() / size_t(channels);
    std::vector<double> power(N / 2, 0.0);
    std::vector<std::complex<double>> x(N);
    // Every fourth window is plenty for an average over minutes of music.
    for (size_t at = 0; at + N <= frames; at += 4 * N)
        for (int c = 0; c < channels; ++c) {
            // The Hann window fades each block to zero at its edges, so the cut doesn't smear
            // energy over distant bins.
            for (size_t i = 0; i < N; ++i)
                x[i] = s[(at + i) * size_t(channels) + size_t(c)] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / N));
            Fft(x);
            for (size_t k = 0; k < N / 2; ++k) power[k] += std::norm(x[k]);
        }
    SpectrumFigures f;
    double total = 0, above = 0, weighted = 0;
    // Bin 0 is a constant offset, not sound, and is left out. Bins are rate / N apart: at 44100 Hz
    // that is about 10.8 Hz, so bin 558 is the first to count as above 6 kHz.
    for (size_t k = 1; k < N / 2; ++k) {
        const double hz = double(k) * rate / N;
        total += power[k];
        weighted += power[k] * hz;
        if (hz >= 6000) above += power[k];
    }
    // Silence, or a clip shorter than one window, has no power to divide by and keeps zero
    // figures. Both figures are ratios, so the number of windows and the transform's scale cancel
    // out.
    if (total <= 0) return f;
    f.Above6kPercent = 100 * above / total;
    f.CentroidHz = weighted / total;
    return f;
}

// The caller must set the entry name in the figures first, since it starts every message. The
// other figures are filled in as they are measured.
std::vector<std::string> CheckAudioClip(const std::vector<float>& s, int channels, int rate, bool loop, bool music,
                                        AudioClipFigures& f) {
    std::vector<std::string> problems;
    const std::string name = f.Entry + ": ";
    const size_t frames = s.size() / size_t(std::max(1, channels));
    f.Seconds = double(frames) / rate;
    // Everything below relies on this minimum: the 100 ms window fits at least once, and the 20 ms
    // loop edges can be taken from the end without going below zero. The level figures keep their
    // defaults here.
    if (frames < size_t(rate / 10)) return {name + "shorter than 0.1 s"};
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    f.PeakDb = Db(peak);
    f.RmsDb = Db(Rms(s, channels, 0, frames));
    const size_t window = size_t(rate / 10);
    double loudest = 0;
    // Windows overlap by half so a short hit isn't split between two. One lasting from 80 to 120
    // ms straddles the windows at 0 and 100 ms but lies whole in the one at 50 ms.
    for (size_t at = 0; at + window <= frames; at += window / 2) loudest = std::max(loudest, Rms(s, channels, at, at + window));
    f.LoudestDb = Db(loudest);
    if (f.PeakDb > MaxPeakDb) problems.push_back(name + Format("peak %.2f dBFS is above %.1f dBFS", f.PeakDb, MaxPeakDb));
    if (music) {
        if (f.RmsDb < MusicRmsMinDb || f.RmsDb > MusicRmsMaxDb)
            problems.push_back(name + Format("RMS %.1f dBFS is outside %.0f .. %.0f dBFS", f.RmsDb, MusicRmsMinDb, MusicRmsMaxDb));
        for (size_t at = 0; at + size_t(rate) <= frames; at += size_t(rate / 2))
            if (Db(Rms(s, channels, at, at + size_t(rate))) < MusicSilenceDb) {
                problems.push_back(name + Format("silent second at %.1f s", double(at) / rate));
                break;
            }
    } else {
        if (f.LoudestDb < SfxLoudestMinDb || f.LoudestDb > SfxLoudestMaxDb)
            problems.push_back(name + Format("loudest 100 ms at %.1f dBFS is outside %.0f .. %.0f dBFS", f.LoudestDb,
                                             SfxLoudestMinDb, SfxLoudestMaxDb));
        if (Db(Rms(s, channels, 0, size_t(rate / 20))) < -40.0)
            problems.push_back(name + "silent first 50 ms (the effect would lag its event)");
    }
    if (loop) {
        const size_t edge = size_t(rate / 50); // 20 ms
        // Each channel is measured alone, so a steady one can't hide a break in the other. The
        // figures keep the worst channel.
        for (int c = 0; c < channels; ++c) {
            const std::vector<float> one = Channel(s, channels, c);
            const double last = Rms(one, 1, one.size() - edge, one.size()), first = Rms(one, 1, 0, edge);
            const double seamDb = std::abs(Db(last) - Db(first));
            double steps = 0;
            for (size_t i = 1; i < edge; ++i)
                steps += std::abs(one[i] - one[i - 1]) + std::abs(one[one.size() - i] - one[one.size() - i - 1]);
            // The loop above adds edge - 1 steps from each end of the clip, hence the divisor. The
            // average is the usual sample-to-sample movement near the seam.
            steps /= double(2 * (edge - 1));
            const double jump = std::abs(one.front() - one.back());
            f.SeamDb = std::max(f.SeamDb, seamDb);
            f.SeamJump = std::max(f.SeamJump, jump / std::max(1e-6, steps));
            if (seamDb > SeamMaxDb) problems.push_back(name + Format("loop seam steps %.1f dB", seamDb));
            // The fixed 0.02 keeps quiet or smooth passages from failing over tiny steps. With an
            // average step of 0.001 the limit stays at 0.02; with 0.01 it rises to 0.08.
            if (jump > std::max(0.02, 8 * steps))
                problems.push_back(name + Format("loop seam clicks (a step %.1f times the usual)", jump / std::max(1e-6, steps)));
        }
    }
    return problems;
}

std::string AudioArchiveKey(uint64_t seed, const std::string& titleTriggerMarkup) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const std::string& text) {
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
        // Closes each text with a separator, so "1" then "23" hashes differently from "12" then
        // "3".
        h = (h ^ 0xff) * 1099511628211ull;
    };
    mix(VANTOR_AUDIO_SOURCES_HASH);
    mix(std::to_string(seed));
    mix(titleTriggerMarkup);
    mix(vorbis_version_string());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

AudioArchiveReport WriteAudioArchive(const std::string& path, uint64_t seed, const std::string& titleTriggerMarkup) {
    AudioArchiveReport report;
    const std::vector<std::string> entries = AudioClipEntries();
    const std::vector<double> triggers = ParseTriggerMarkup(titleTriggerMarkup);
    struct Result {
        std::vector<uint8_t> Ogg;
        std::vector<uint8_t> WebOgg; // the page's copy
        AudioClipFigures Figures;
        std::vector<std::string> Problems;
    };
    // Sized before any thread starts and never resized, so workers can write to their own slots
    // without a lock.
    std::vector<Result> results(entries.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker, and a worker stops when its
        // index is past the end.
        for (size_t i; (i = next++) < entries.size();) {
            SynthClip clip = SynthesiseClip(entries[i], seed, triggers);
            Result& r = results[i];
            r.Figures.Entry = clip.Entry;
            r.Figures.Key = clip.Key;
            r.Figures.Description = clip.Description;
            r.Figures.Tempo = clip.Tempo;
            const bool music = clip.Entry.rfind("AudioClip/", 0) == 0;
            r.Ogg = engine::EncodeOggVorbis(clip.Samples, clip.Channels, clip.Rate, music ? MusicQuality : SfxQuality, int(i + 1));
            r.Figures.Bytes = r.Ogg.size();
            const Decoded decoded = Decode(r.Ogg);
            // Up to 64 missing samples, counted over all channels, are tolerated; a larger loss is
            // a problem.
            if (decoded.Channels != clip.Channels || decoded.Rate != clip.Rate || decoded.Samples.size() + 64 < clip.Samples.size())
                r.Problems.push_back(clip.Entry + ": does not decode whole");
            r.Figures.Rate = decoded.Rate;
            r.Figures.Channels = decoded.Channels;
            // Takes the synthesised rate and at least one channel, so a clip that failed to decode
            // is reported as too short rather than dividing by zero.
            for (auto& p : CheckAudioClip(decoded.Samples, std::max(1, decoded.Channels), clip.Rate, clip.Loop, music, r.Figures))
                r.Problems.push_back(p);
            r.Figures.KbPerSecond = r.Figures.Seconds > 0 ? double(r.Ogg.size()) * 8 / 1000 / r.Figures.Seconds : 0;
            const SpectrumFigures spectrum = MeasureSpectrum(decoded.Samples, std::max(1, decoded.Channels), clip.Rate);
            r.Figures.Above6kPercent = spectrum.Above6kPercent;
            r.Figures.CentroidHz = spectrum.CentroidHz;
            // The page fetches its music after its first screen, over a phone's link: mono at half
            // the rate.
            r.WebOgg = music ? engine::EncodeOggVorbis(MonoHalfRate(clip.Samples), 1, SfxRate, 0.0f, int(i + 1)) : r.Ogg;
            // At 40 bars of four beats and 64 beats per minute the track lasts 150 s, so
            // shortening it or raising its tempo has limited room.
            if (clip.Entry == "AudioClip/Music4" && r.Figures.Seconds < 120)
                r.Problems.push_back(clip.Entry + ": the end sequence's track must last at least 2 minutes");
        }
    };
    // The hardware count may be 0 when unknown, so at least one worker runs; eight is the upper
    // limit.
    const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();

    engine::ArchiveWriter archive, webArchive, webMusicArchive;
    for (size_t i = 0; i < entries.size(); ++i) {
        Result& r = results[i];
        report.Problems.insert(report.Problems.end(), r.Problems.begin(), r.Problems.end());
        report.Clips.push_back(r.Figures);
        // Moving gives up the encoded bytes, so their size was recorded in the figures earlier.
        archive.Add(entries[i] + ".ogg", std::move(r.Ogg));
        const bool music = entries[i].rfind("AudioClip/", 0) == 0;
        (music ? webMusicArchive : webArchive).Add(entries[i] + ".ogg", std::move(r.WebOgg));
    }
    // The summary is built before the problems are looked at, so a failed run still shows the
    // figures of every clip.
    for (const AudioClipFigures& f : report.Clips) {
        report.Summary += "vantor-content: audio " + f.Entry + Format(" %.1f s, peak %.1f dBFS, RMS %.1f dBFS, loudest 100 ms %.1f dBFS",
                                                                      f.Seconds, f.PeakDb, f.RmsDb, f.LoudestDb);
        if (f.Tempo > 0) report.Summary += Format(", %.0f bpm, seam %.2f dB", f.Tempo, f.SeamDb) + ", " + f.Key;
        report.Summary += Format(", %.2f kHz", f.Rate / 1000.0) + (f.Channels == 2 ? " stereo" : " mono") +
                          Format(", %.0f kb/s, %.1f %% above 6 kHz, centroid %.0f Hz", f.KbPerSecond, f.Above6kPercent, f.CentroidHz);
        report.Summary += Format(", %.0f KB\n", double(f.Bytes) / 1024);
    }
    // Leaves before anything is written, so one unfit clip keeps all three files on disk as they
    // were.
    if (!report.Problems.empty()) return report;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::string webPath = (folder / WebAudioArchiveName).string();
    const std::string webMusicPath = (folder / WebMusicArchiveName).string();
    // Writing stops at the first failure, so the archives before it may already be in place when
    // the problem is reported.
    if (!archive.Write(path) || !webArchive.Write(webPath) || !webMusicArchive.Write(webMusicPath)) {
        report.Problems.push_back("cannot write " + path + ", " + webPath + " or " + webMusicPath);
        return report;
    }
    // Only the main archive's size is read back. If it can't be opened, the size stays 0 and no
    // problem is added.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file) {
        std::fseek(file, 0, SEEK_END);
        report.ArchiveBytes = size_t(std::ftell(file));
        std::fclose(file);
    }
    report.Summary += Format("vantor-content: audio.zip %.0f KB\n", double(report.ArchiveBytes) / 1024);
    return report;
}

} // namespace vantor::content
