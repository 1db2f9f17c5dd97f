/*
 * Builds the audio archive: each clip is synthesised, encoded to Ogg Vorbis, decoded again and
 * measured, and the file is written only if no clip has a problem. Worker threads take entries one
 * by one and fill a separate result for each. After they have joined, the calling thread gathers
 * the results in entry order, so the order of the report and archive does not depend on timing.
 * CheckAudioClip expects the Entry of its figures to be set beforehand, since it starts each
 * message with it, and fills in the measurements as it goes.
 */
#include "tools/content/audio_archive.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/audio/audio_stream.h"
#include "engine/audio/ogg_vorbis_encoder.h"
#include "engine/content/archive_writer.h"
#include "tools/content/audio_synth.h"

namespace vantor::content {
namespace {

// An amplitude of 1 is 0 dB and 0.5 is about -6 dB. The floor of -180 keeps silence finite, so
// comparing two silent loop ends gives 0 and not NaN.
double Db(double linear) { return linear > 1e-9 ? 20.0 * std::log10(linear) : -180.0; }

// Works on the half-open range from..to, cut at the end of the clip; an empty range counts as
// silence.
double Rms(const std::vector<float>& s, size_t from, size_t to) {
    to = std::min(to, s.size());
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// Every argument is passed as a double, so formats may use only floating-point conversions;
// surplus arguments are ignored. Text beyond 255 characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0, double e = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e);
    return buffer;
}

// Gives an empty vector when the stream does not open or is not mono, which the caller then
// reports as a clip that does not decode whole.
std::vector<float> Decode(const std::vector<uint8_t>& ogg) {
    std::vector<float> out;
    auto stream = engine::AudioStream::Open(std::make_shared<const std::vector<uint8_t>>(ogg));
    if (!stream || stream->Channels() != 1) return out;
    std::vector<float> block(4096);
    for (int n; (n = stream->Read(block.data(), int(block.size()))) > 0;) out.insert(out.end(), block.begin(), block.begin() + n);
    return out;
}

} // namespace

std::vector<std::string> CheckAudioClip(const std::vector<float>& s, int rate, bool loop, bool music,
                                        AudioClipFigures& f) {
    std::vector<std::string> problems;
    const std::string name = f.Entry + ": ";
    f.Seconds = double(s.size()) / rate;
    // Returns before anything else is measured. The code below relies on this length: it reads the
    // first and last samples and 20 ms at each end without checking again.
    if (s.size() < size_t(rate / 10)) return {name + "shorter than 0.1 s"};
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    f.PeakDb = Db(peak);
    f.RmsDb = Db(Rms(s, 0, s.size()));
    const size_t window = size_t(rate / 10);
    double loudest = 0;
    // Windows of 100 ms overlap by half, so a short burst across one window's border still falls
    // well inside the next. At 44100 Hz that is 4410 samples with steps of 2205.
    for (size_t at = 0; at + window <= s.size(); at += window / 2) loudest = std::max(loudest, Rms(s, at, at + window));
    f.LoudestDb = Db(loudest);
    if (f.PeakDb > MaxPeakDb) problems.push_back(name + Format("peak %.2f dBFS is above %.1f dBFS", f.PeakDb, MaxPeakDb));
    if (music) {
        if (f.RmsDb < MusicRmsMinDb || f.RmsDb > MusicRmsMaxDb)
            problems.push_back(name + Format("RMS %.1f dBFS is outside %.0f .. %.0f dBFS", f.RmsDb, MusicRmsMinDb, MusicRmsMaxDb));
        // Looks at whole seconds, starting every half second, and reports only the first silent
        // one.
        for (size_t at = 0; at + size_t(rate) <= s.size(); at += size_t(rate / 2))
            if (Db(Rms(s, at, at + size_t(rate))) < MusicSilenceDb) {
                problems.push_back(name + Format("silent second at %.1f s", double(at) / rate));
                break;
            }
    } else {
        if (f.LoudestDb < SfxLoudestMinDb || f.LoudestDb > SfxLoudestMaxDb)
            problems.push_back(name + Format("loudest 100 ms at %.1f dBFS is outside %.0f .. %.0f dBFS", f.LoudestDb,
                                             SfxLoudestMinDb, SfxLoudestMaxDb));
        if (Db(Rms(s, 0, size_t(rate / 20))) < -40.0) problems.push_back(name + "silent first 50 ms (the effect would lag its event)");
    }
    if (loop) {
        const size_t edge = size_t(rate / 50); // 20 ms
        // When a loop repeats, the last 20 ms run straight into the first 20 ms, so their loudness
        // has to match.
        const double last = Rms(s, s.size() - edge, s.size()), first = Rms(s, 0, edge);
        f.SeamDb = std::abs(Db(last) - Db(first));
        double steps = 0;
        // Adds up the steps between neighbouring samples at both ends, edge - 1 at each, which the
        // division below turns into the usual step size.
        for (size_t i = 1; i < edge; ++i) steps += std::abs(s[i] - s[i - 1]) + std::abs(s[s.size() - i] - s[s.size() - i - 1]);
        steps /= double(2 * (edge - 1));
        f.SeamJump = std::abs(s.front() - s.back()) / std::max(1e-6, steps);
        if (f.SeamDb > SeamMaxDb) problems.push_back(name + Format("loop seam steps %.1f dB", f.SeamDb));
        // The jump has to exceed both limits to count as a click: with a usual step of 0.001 the
        // limit is 0.02, with 0.005 it is 0.04. Quiet ends are thus not failed for a large ratio
        // alone.
        if (std::abs(s.front() - s.back()) > std::max(0.02, 8 * steps))
            problems.push_back(name + Format("loop seam clicks (a step %.1f times the usual)", f.SeamJump));
    }
    return problems;
}

AudioArchiveReport WriteAudioArchive(const std::string& path, uint64_t seed, const std::string& titleTriggerMarkup) {
    AudioArchiveReport report;
    const std::vector<std::string> entries = AudioClipEntries();
    const std::vector<double> triggers = ParseTriggerMarkup(titleTriggerMarkup);
    struct Result {
        std::vector<uint8_t> Ogg;
        AudioClipFigures Figures;
        std::vector<std::string> Problems;
    };
    // Sized before the threads start and not resized while they run, so each can write to its own
    // element without a lock.
    std::vector<Result> results(entries.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands out each index once; a thread ends when it draws one past the
        // last entry.
        for (size_t i; (i = next++) < entries.size();) {
            SynthClip clip = SynthesiseClip(entries[i], seed, triggers);
            Result& r = results[i];
            r.Figures.Entry = clip.Entry;
            r.Figures.Key = clip.Key;
            r.Figures.Description = clip.Description;
            r.Figures.Tempo = clip.Tempo;
            // Modest quality keeps the archive small; these soft timbres hide Vorbis' artefacts well.
            r.Ogg = engine::EncodeOggVorbis(clip.Samples, 1, SynthRate, clip.Loop ? 0.0f : 0.3f, int(i + 1));
            r.Figures.Bytes = r.Ogg.size();
            const std::vector<float> decoded = Decode(r.Ogg);
            // Up to 64 missing samples are tolerated. Adding on the left avoids a subtraction that
            // would wrap around in unsigned arithmetic.
            if (decoded.size() + 64 < clip.Samples.size()) r.Problems.push_back(clip.Entry + ": does not decode whole");
            const bool music = clip.Entry.rfind("AudioClip/", 0) == 0;
            // Measures the decoded samples and not the synthesised ones, so peaks or seams changed
            // by the encoder are caught.
            for (auto& p : CheckAudioClip(decoded, SynthRate, clip.Loop, music, r.Figures)) r.Problems.push_back(p);
            if (clip.Entry == "AudioClip/Music4" && r.Figures.Seconds < 120)
                r.Problems.push_back(clip.Entry + ": the end sequence's track must last at least 2 minutes");
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, so at least one thread is
    // used, and at most eight.
    const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();

    engine::ArchiveWriter archive;
    for (size_t i = 0; i < entries.size(); ++i) {
        Result& r = results[i];
        report.Problems.insert(report.Problems.end(), r.Problems.begin(), r.Problems.end());
        report.Clips.push_back(r.Figures);
        // The encoded bytes are moved away here; their size was stored in the figures earlier, so
        // the summary can still print it.
        archive.Add(entries[i] + ".ogg", std::move(r.Ogg));
    }
    for (const AudioClipFigures& f : report.Clips) {
        report.Summary += "vantor-content: audio " + f.Entry + Format(" %.1f s, peak %.1f dBFS, RMS %.1f dBFS, loudest 100 ms %.1f dBFS",
                                                                      f.Seconds, f.PeakDb, f.RmsDb, f.LoudestDb);
        if (f.Tempo > 0) report.Summary += Format(", %.0f bpm, seam %.2f dB", f.Tempo, f.SeamDb) + ", " + f.Key;
        report.Summary += Format(", %.0f KB\n", double(f.Bytes) / 1024);
    }
    // The summary is complete by now, so a rejected run still returns the figures of its clips,
    // but nothing is written to path.
    if (!report.Problems.empty()) return report;
    if (!archive.Write(path)) {
        report.Problems.push_back("cannot write " + path);
        return report;
    }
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
