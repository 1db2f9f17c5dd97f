#include "tools/content/audio_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

namespace vantor::content {
namespace {

constexpr double Pi = 3.14159265358979323846;

// xorshift64*: the same numbers on every platform, unlike the standard distributions.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
        // An all-zero state would stay zero through every shift and xor, so it is replaced by 1.
        if (state == 0) state = 1;
    }
    double Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // The top 53 bits fill a double's mantissa exactly, so the result lies in [0, 1) and never
        // reaches 1.
        return double((state * 0x2545F4914F6CDD1Dull) >> 11) / double(1ull << 53);
    }
    int Below(int n) { return std::min(n - 1, int(Next() * n)); }
    bool Chance(double p) { return Next() < p; }
    double Range(double a, double b) { return a + (b - a) * Next(); }

private:
    uint64_t state;
};

// Mixes in one byte at a time by xor and multiply. It is written out because std::hash may differ
// between standard libraries, which would change each clip's seed. The unsigned char keeps bytes
// above 127 equal whether or not plain char is signed.
uint64_t HashName(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Note 69 is 440 Hz and every 12 steps double it, so 81 gives 880 Hz. Fractional notes work too.
double MidiHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// One cycle of a waveform, read with linear interpolation.
class WaveTable {
public:
    // Must stay a power of two, because At wraps its index with the mask Size - 1.
    static constexpr int Size = 4096;
    // Entry k of harmonics is the strength of the sine at k + 1 cycles. The sum is divided by its
    // largest value so that every table peaks at 1 and amp means the same for each voice; at least
    // one harmonic therefore has to be non-zero.
    explicit WaveTable(const std::vector<double>& harmonics) : table(Size + 1) {
        double peak = 0;
        for (int i = 0; i < Size; ++i) {
            double v = 0;
            for (size_t k = 0; k < harmonics.size(); ++k) v += harmonics[k] * std::sin(2 * Pi * double(k + 1) * i / Size);
            table[size_t(i)] = float(v);
            peak = std::max(peak, std::abs(v));
        }
        for (float& v : table) v = float(v / peak);
        // The extra last entry repeats the first, so At can read table[at + 1] at the final index
        // without a wrap test.
        table[Size] = table[0];
    }
    float At(double phase) const { // phase in cycles, any value
        const double p = phase * Size;
        long i = long(p);
        // The cast rounds toward zero, so negative phases need one step down to become a floor.
        // Phase -0.0001 gives p = -0.4096 and i = 0, corrected to -1; the mask then turns that
        // into 4095 with f = 0.5904.
        if (p < double(i)) --i;
        const float f = float(p - double(i));
        const size_t at = size_t(i) & (Size - 1);
        return table[at] + (table[at + 1] - table[at]) * f;
    }

private:
    std::vector<float> table;
};

const WaveTable& Sine() {
    static const WaveTable t({1.0});
    return t;
}
// A warm, rounded pad tone: odd and even harmonics falling off fast, with a faint upper series
// that gives it body on headphones.
const WaveTable& Warm() {
    static const WaveTable t({1.0, 0.45, 0.25, 0.14, 0.08, 0.05, 0.035, 0.025, 0.018, 0.013, 0.01, 0.008, 0.006, 0.005});
    return t;
}
// A hollow, flute-like tone for the high pad layer.
const WaveTable& Hollow() {
    static const WaveTable t({1.0, 0.05, 0.25, 0.02, 0.1, 0.01, 0.05, 0.005, 0.03});
    return t;
}

// Where a voice sits: -1 left .. 1 right, as the two channels' gains (equal power, so a voice keeps
// its loudness wherever it is placed).
struct Pan {
    float l = 1, r = 1;
    explicit Pan(float pan = 0) {
        const double angle = (std::clamp(double(pan), -1.0, 1.0) + 1) * Pi / 4;
        l = float(std::cos(angle) * std::sqrt(2.0));
        r = float(std::sin(angle) * std::sqrt(2.0));
    }
};

// The buffers voices add into: a dry bus per channel and one send to the reverb, whose two halls
// give the room its width. A mono mix ignores pans.
struct Mix {
    double Rate;
    bool Stereo;
    std::vector<float> dryL, dryR, wet;
    Mix(double seconds, double rate, bool stereo)
        : Rate(rate), Stereo(stereo), dryL(size_t(seconds * rate) + 1, 0.0f), dryR(stereo ? dryL.size() : 0, 0.0f),
          wet(dryL.size(), 0.0f) {}
    size_t Size() const { return dryL.size(); }
    void Add(size_t i, float v, float send, const Pan& pan = Pan()) {
        if (i >= dryL.size()) return;
        wet[i] += v * send;
        if (!Stereo) {
            dryL[i] += v;
            return;
        }
        dryL[i] += v * pan.l;
        dryR[i] += v * pan.r;
    }
    // Already placed (stereo mixes only): the two channels' dry parts and the send's input.
    void AddPlaced(size_t i, float l, float r, float send) {
        if (i >= dryL.size()) return;
        wet[i] += send;
        dryL[i] += l;
        dryR[i] += r;
    }
};

// A slow pad note: three detuned copies, a soft attack and a long release.
// Its three copies spread around `pan`, so a chord fills the space between the speakers.
void Pad(Mix& mix, double start, double duration, double midi, double amp, const WaveTable& table, Rng& rng,
         double attack = 1.4, double release = 2.2, float send = 0.5f, float pan = 0) {
    const double Rate = mix.Rate;
    const double hz = MidiHz(midi);
    const Pan spread[3] = {Pan(pan - 0.45f), Pan(pan), Pan(pan + 0.45f)};
    const double detune[3] = {-0.0035, 0.0, 0.0041};
    double phase[3] = {rng.Next(), rng.Next(), rng.Next()};
    const double lfoRate = rng.Range(0.12, 0.25), lfoPhase = rng.Next();
    const size_t from = size_t(start * Rate);
    const size_t n = size_t((duration + release) * Rate);
    const size_t held = size_t(duration * Rate);
    const double fall = std::exp(-4.0 / (release * Rate)); // the release, one sample's worth
    double releaseEnv = 1.0, lfo = lfoPhase;
    const WaveTable& sine = Sine();
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / Rate;
        double env = t < attack ? 0.5 - 0.5 * std::cos(Pi * t / attack) : 1.0;
        if (i > held) env *= (releaseEnv *= fall);
        env *= 1.0 + 0.12 * sine.At(lfo);
        lfo += lfoRate / Rate;
        float l = 0, r = 0, mono = 0;
        for (int k = 0; k < 3; ++k) {
            const float v = float(table.At(phase[k]) * amp * env / 3.0);
            l += v * spread[k].l;
            r += v * spread[k].r;
            mono += v;
            phase[k] += hz * (1.0 + detune[k]) / Rate;
        }
        // A mono mix takes the copies unplaced, as Add would.
        if (mix.Stereo) mix.AddPlaced(from + i, l, r, mono * send);
        else mix.Add(from + i, mono, send);
    }
}

// An FM bell: an inharmonic modulator whose brightness fades faster than the tone.
void Bell(Mix& mix, double start, double midi, double amp, double decay, Rng& rng, double ratio = 3.5,
          double brightness = 2.2, float send = 0.7f, float pan = 0) {
    const double Rate = mix.Rate;
    const double hz = MidiHz(midi);
    const Pan place(pan);
    brightness *= std::min(1.0, 1500.0 / hz); // high bells stay clear of the top of the band
    const size_t from = size_t(start * Rate);
    const size_t n = size_t(std::min(decay * 4.0, 8.0) * Rate); // to -35 dB; the reverb carries it on
    double pc = rng.Next(), pm = 0, p2 = rng.Next();
    const WaveTable& s = Sine();
    // Exponential envelopes as per-sample factors: the tone, its brightness and the upper partial.
    const double kTone = std::exp(-1.0 / (decay * Rate)), kIndex = std::exp(-1.0 / (decay * 0.25 * Rate)),
                 kUpper = std::exp(-1.0 / (decay * 0.5 * Rate));
    double tone = 1, bright = brightness, upper = 0.3;
    const size_t attack = size_t(0.004 * Rate);
    for (size_t i = 0; i < n; ++i) {
        const double env = (i < attack ? double(i) / double(attack) : 1.0) * tone;
        const double v = s.At(pc + (bright + 0.25) * s.At(pm) / (2 * Pi)) + upper * s.At(p2);
        tone *= kTone;
        bright *= kIndex;
        upper *= kUpper;
        pc += hz / Rate;
        pm += hz * ratio / Rate;
        p2 += hz * 2.756 / Rate;
        mix.Add(from + i, float(v * amp * env / 1.3), send, place);
    }
}

// A plucked string (Karplus-Strong) with a softened attack.
void Pluck(Mix& mix, double start, double midi, double amp, double decay, Rng& rng, float send = 0.55f, float pan = 0) {
    const double Rate = mix.Rate;
    const Pan place(pan);
    const double hz = MidiHz(midi);
    const int period = std::max(2, int(std::lround(Rate / hz)));
    std::vector<float> line(static_cast<size_t>(period));
    float previous = 0;
    for (float& v : line) { // low-passed noise: a felt pick rather than a wire
        previous = 0.3f * previous + 0.7f * float(rng.Range(-1.0, 1.0));
        v = previous;
    }
    const double loss = std::pow(0.001, 1.0 / (decay * hz)); // -60 dB after `decay` seconds
    const size_t from = size_t(start * Rate);
    const size_t n = size_t(decay * 1.2 * Rate);
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t next = at + 1 == line.size() ? 0 : at + 1;
        const float out = line[at];
        line[at] = float(0.5 * (line[at] + line[next]) * loss);
        at = next;
        const double attack = std::min(1.0, double(i) / (0.003 * Rate));
        mix.Add(from + i, float(out * amp * attack), send, place);
    }
}

// A round bass note under the pads.
void Bass(Mix& mix, double start, double duration, double midi, double amp) {
    const double Rate = mix.Rate;
    const double hz = MidiHz(midi);
    const size_t from = size_t(start * Rate);
    const size_t n = size_t((duration + 1.2) * Rate);
    const WaveTable& s = Sine();
    double p = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / Rate;
        double env = std::min(1.0, t / 0.25);
        if (t > duration) env *= std::exp(-5.0 * (t - duration));
        const double v = s.At(p) + 0.22 * s.At(2 * p) + 0.06 * s.At(3 * p);
        p += hz / Rate;
        mix.Add(from + i, float(v * amp * env), 0.12f);
    }
}

// A small hall: eight damped combs in parallel, then four allpasses (the classic Schroeder-Moorer
// form), sized for any rate. `spread` lengthens every delay a little: the second channel's hall
// differs from the first's, which is what makes the room wide.
std::vector<float> Reverb(const std::vector<float>& in, double rate, int spread = 0, double room = 0.86, double damp = 0.5) {
    static const int combs[8] = {558, 594, 638, 678, 711, 745, 778, 808};
    static const int allpasses[4] = {278, 220, 170, 112};
    const double scale = rate / 22050.0;
    std::vector<float> out(in.size(), 0.0f);
    for (int c : combs) {
        std::vector<float> line(size_t(std::lround((c + spread) * scale)), 0.0f);
        size_t at = 0;
        float store = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const float y = line[at];
            store = float(y * (1 - damp) + store * damp);
            line[at] = float(in[i] + store * room);
            if (++at == line.size()) at = 0;
            out[i] += y * 0.04f;
        }
    }
    for (int a : allpasses) {
        std::vector<float> line(size_t(std::lround((a + spread) * scale)), 0.0f);
        size_t at = 0;
        for (float& v : out) {
            const float buffered = line[at];
            line[at] = v + buffered * 0.5f;
            v = buffered - v;
            if (++at == line.size()) at = 0;
        }
    }
    return out;
}

// Dry plus reverb, interleaved when stereo; a loop folds what rings past its end onto its start,
// so the seam is continuous.
std::vector<float> Finish(const Mix& mix, double loopSeconds, float wetLevel) {
    const int channels = mix.Stereo ? 2 : 1;
    const std::vector<float> wetL = Reverb(mix.wet, mix.Rate);
    const std::vector<float> wetR = mix.Stereo ? Reverb(mix.wet, mix.Rate, 23) : std::vector<float>{};
    std::vector<float> out(mix.Size() * size_t(channels));
    for (size_t i = 0; i < mix.Size(); ++i) {
        out[i * size_t(channels)] = mix.dryL[i] + wetL[i] * wetLevel;
        if (mix.Stereo) out[i * 2 + 1] = mix.dryR[i] + wetR[i] * wetLevel;
    }
    if (loopSeconds > 0) {
        const size_t loop = size_t(std::lround(loopSeconds * mix.Rate)) * size_t(channels);
        for (size_t i = loop; i < out.size(); ++i) out[i % loop] += out[i];
        out.resize(loop);
    } else {
        // An effect ends where its tail falls below -66 dBFS of its peak.
        const double Rate = mix.Rate;
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::abs(v));
        size_t end = out.size();
        while (end > 1 && std::abs(out[end - 1]) < peak * 0.0005f) --end;
        out.resize(std::min(out.size(), end + size_t(0.02 * Rate)));
        const size_t fade = std::min(out.size(), size_t(0.02 * Rate));
        for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= float(i) / float(fade);
    }
    return out;
}

// A gentle lift of everything above a few kilohertz (a high shelf of about +7 dB): the bells'
// shimmer and the plucks' edge come through on headphones without turning the pads hard.
// A loop's filter starts from the state its end leaves, so the seam stays continuous.
void Air(std::vector<float>& s, int channels, double rate) {
    const double k = 1 - std::exp(-2 * Pi * 3000.0 / rate);
    const size_t warmUp = std::min(s.size(), size_t(0.05 * rate) * size_t(channels));
    for (int c = 0; c < channels; ++c) {
        double low = 0;
        for (size_t i = s.size() - warmUp + size_t(c); i < s.size(); i += size_t(channels)) low += k * (s[i] - low);
        for (size_t i = size_t(c); i < s.size(); i += size_t(channels)) {
            low += k * (s[i] - low);
            s[i] = float(s[i] + 1.2 * (s[i] - low));
        }
    }
}

// Scales to the target RMS, then rounds off any peak above the knee so nothing nears full scale.
void Level(std::vector<float>& s, double targetRmsDb, double ceiling = 0.79) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    const double rms = std::sqrt(sum / double(std::max<size_t>(1, s.size())));
    // Empty or silent input leaves here, before the division by rms.
    if (rms <= 0) return;
    const double gain = std::pow(10.0, targetRmsDb / 20.0) / rms;
    const double knee = ceiling * 0.75;
    for (float& v : s) {
        double x = v * gain;
        const double a = std::abs(x);
        // Peaks are bent and not clipped. With the default ceiling the knee is 0.5925: a sample at
        // 1.0 becomes about 0.784, and no input passes 0.79. The curve meets the straight part
        // with slope 1, so there is no corner. Bent peaks leave the final RMS slightly under the
        // target.
        if (a > knee) x = std::copysign(knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee)), x);
        v = float(x);
    }
}

// Scales so the loudest sample sits at `peakDb`.
void Peak(std::vector<float>& s, double peakDb) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    if (peak <= 0) return;
    const float gain = float(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& v : s) v *= gain;
}

// ---- Music -------------------------------------------------------------------------------------

const std::vector<int> Major = {0, 2, 4, 5, 7, 9, 11};
// Scales list semitones above the tonic, ascending and below 12; DegreeNote supplies the octaves.
const std::vector<int> Lydian = {0, 2, 4, 6, 7, 9, 11};
const std::vector<int> Dorian = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> Aeolian = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> Mixolydian = {0, 2, 4, 5, 7, 9, 10};

// TrackStyle fills this by position, so the field order is part of its contract. Bars should be a
// multiple of BarsPerChord, and Sections needs one letter per 8 bars; if it is shorter, its last
// letter carries on to the end.
struct Style {
    double Bpm;
    int Root;                  // midi note of the key's tonic near middle C
    std::vector<int> Scale;
    std::string Key;
    int Bars;
    std::vector<std::vector<int>> Progressions; // scale degrees, one chord per `BarsPerChord` bars
    int BarsPerChord;
    std::string Sections;      // one letter per 8 bars: A pads, B + plucked arpeggios, C + bell melody, D all
    std::string Description;
};

// The note of a scale degree (any integer, wrapping into octaves).
int DegreeNote(const Style& st, int degree) {
    const int n = int(st.Scale.size());
    // Floor, not integer division, keeps negative degrees right: in a seven-note major scale
    // degree -1 gives octave -1 and index 6, so Root - 12 + 11, one semitone below the tonic.
    const int octave = int(std::floor(double(degree) / n));
    return st.Root + 12 * octave + st.Scale[size_t(degree - octave * n)];
}

// The chord tones (root, third, fifth, seventh) of a degree, moved into a range by octaves.
std::vector<int> ChordNotes(const Style& st, int degree, int low, bool seventh) {
    std::vector<int> notes;
    for (int k = 0; k < (seventh ? 4 : 3); ++k) {
        int m = DegreeNote(st, degree + 2 * k);
        while (m < low) m += 12;
        while (m >= low + 12) m -= 12;
        notes.push_back(m);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// A melodic phrase over one chord: a rhythm of eighth-note slots and scale steps around chord tones.
struct Phrase {
    std::vector<int> Slots;   // eighth-note positions in the phrase
    std::vector<int> Steps;   // scale-step offsets from the phrase's anchor
};

// Picks one rhythm, drops slots that do not fit, then takes a random walk with one step per slot.
// Slots and Steps always have equal length.
Phrase MakePhrase(Rng& rng, int slots) {
    static const std::vector<std::vector<int>> rhythms = {
        {0, 3, 4, 6, 8, 12}, {0, 2, 4, 7, 8}, {0, 4, 6, 8, 11, 12}, {0, 3, 6, 8, 10}, {0, 2, 3, 4, 8, 12, 14}, {0, 6, 8, 12}};
    Phrase p;
    for (int s : rhythms[size_t(rng.Below(int(rhythms.size())))])
        if (s < slots) p.Slots.push_back(s);
    int step = 0;
    for (size_t i = 0; i < p.Slots.size(); ++i) {
        // Stored before the walk moves, so every phrase begins on its anchor.
        p.Steps.push_back(step);
        const double r = rng.Next();
        // Single steps up or down have a 35 % chance each and double steps 15 % each. The clamp
        // that follows keeps the tune within 3 steps below and 4 above the anchor.
        step += r < 0.35 ? 1 : r < 0.7 ? -1 : r < 0.85 ? 2 : -2;
        step = std::clamp(step, -3, 4);
    }
    return p;
}

std::vector<float> RenderMusic(const Style& st, uint64_t seed, const std::vector<double>& accents) {
    Rng rng(seed);
    const double beat = 60.0 / st.Bpm;
    const double bar = 4 * beat;
    const double length = st.Bars * bar;
    Mix mix(length + 9.0, MusicRate, true);
    const int chords = st.Bars / st.BarsPerChord;
    Phrase motif = MakePhrase(rng, st.BarsPerChord * 8);
    Phrase answer = MakePhrase(rng, st.BarsPerChord * 8);
    std::vector<int> previousPad;
    for (int c = 0; c < chords; ++c) {
        const double t0 = c * st.BarsPerChord * bar;
        const double span = st.BarsPerChord * bar;
        const int section = std::min<int>(int(st.Sections.size()) - 1, c * st.BarsPerChord / 8);
        const char kind = st.Sections[size_t(section)];
        const std::vector<int>& progression = st.Progressions[size_t(section) % st.Progressions.size()];
        const int degree = progression[size_t(c) % progression.size()];
        // Pads: the chord in the middle register; every other section adds a hollow layer an octave up.
        std::vector<int> pad = ChordNotes(st, degree, st.Root - 7, kind != 'A' || c % 2 == 1);
        // The chord's tones sit side by side, low to the left.
        for (size_t k = 0; k < pad.size(); ++k)
            Pad(mix, t0, span, pad[k], 0.085, Warm(), rng, 1.4, 2.2, 0.5f, 0.35f * (float(k) - float(pad.size() - 1) / 2));
        if (kind == 'C' || kind == 'D') Pad(mix, t0, span, pad.back() + 12, 0.05, Hollow(), rng, 2.0, 2.5, 0.8f);
        previousPad = pad;
        // Bass: the root twice a chord, the second time sometimes the fifth.
        const int bass = DegreeNote(st, degree) - 24 + (DegreeNote(st, degree) - 24 < st.Root - 26 ? 12 : 0);
        Bass(mix, t0, span * 0.5 - 0.1, bass, 0.12);
        Bass(mix, t0 + span * 0.5, span * 0.5 - 0.1, rng.Chance(0.3) ? bass + 7 : bass, 0.105);
        // A bell on the chord change, high and soft.
        if (kind != 'B' || c % 2 == 0) {
            const int note = pad[size_t(rng.Below(int(pad.size())))] + 12;
            Bell(mix, t0 + 0.02, note, 0.08, 2.2, rng, 3.5, 2.2, 0.7f, float(rng.Range(-0.6, 0.6)));
        }
        // Plucked arpeggios in eighths (B and D), with the odd note left out so it breathes.
        if (kind == 'B' || kind == 'D') {
            std::vector<int> arp = ChordNotes(st, degree, st.Root + 5, true);
            static const int shapes[3][8] = {{0, 1, 2, 3, 2, 1, 2, 3}, {0, 2, 1, 3, 0, 2, 3, 1}, {3, 2, 1, 0, 1, 2, 3, 2}};
            const int shape = (c + section) % 3;
            for (int e = 0; e < st.BarsPerChord * 8; ++e) {
                if (rng.Chance(0.18)) continue;
                const double swing = (e % 2 == 1) ? beat * 0.04 : 0.0;
                const int step = shapes[shape][e % 8];
                // The arpeggio walks across the image with its notes, a little left of the melody.
                Pluck(mix, t0 + e * beat / 2 + swing, arp[size_t(step)], e % 4 == 0 ? 0.2 : 0.14, 1.6, rng, 0.55f,
                      0.3f * (float(step) - 1.5f) - 0.15f);
            }
        }
        // Bell melody (C and D): the motif and its answer alternate, re-anchored on each chord.
        if (kind == 'C' || kind == 'D') {
            const Phrase& ph = (c % 2 == 0) ? motif : answer;
            const int anchor = degree + 7 + (c % 4 == 3 ? 2 : 0);
            for (size_t k = 0; k < ph.Slots.size(); ++k) {
                const int note = DegreeNote(st, anchor + ph.Steps[k]);
                Bell(mix, t0 + ph.Slots[k] * beat / 2, note, 0.13, 1.6, rng, 3.5, 1.5, 0.7f, 0.3f);
            }
            if (c % 4 == 3) { // a new phrase now and then, so no two sections sing the same
                motif = MakePhrase(rng, st.BarsPerChord * 8);
                answer = MakePhrase(rng, st.BarsPerChord * 8);
            }
        }
    }
    // Accented beats (the title's triggers): a bright bell chord on each.
    for (double t : accents) {
        if (t >= length) continue;
        const int c = std::min(chords - 1, int(t / (st.BarsPerChord * bar)));
        const int section = std::min<int>(int(st.Sections.size()) - 1, c * st.BarsPerChord / 8);
        const std::vector<int>& progression = st.Progressions[size_t(section) % st.Progressions.size()];
        const int degree = progression[size_t(c) % progression.size()];
        std::vector<int> notes = ChordNotes(st, degree, st.Root + 12, false);
        for (size_t k = 0; k < notes.size(); ++k)
            Bell(mix, t + 0.03 * double(k), notes[k], 0.1, 2.6, rng, 3.5, 2.6, 0.7f, 0.5f * (float(k) - 1));
        Pluck(mix, t, DegreeNote(st, degree), 0.2, 2.0, rng);
    }
    std::vector<float> out = Finish(mix, length, 0.55f);
    Air(out, MusicChannels, MusicRate);
    Level(out, -20.0);
    return out;
}

// Any name not matched falls through to the last style. In each style the section letters match
// the bars: four letters for 32, five for 40.
Style TrackStyle(const std::string& name) {
    if (name == "Title")
        return {80, 62, Lydian, "D lydian", 32, {{0, 5, 3, 4, 0, 2, 3, 4}, {5, 3, 0, 4, 1, 3, 4, 4}}, 2, "ACDB",
                "the title: bells on every trigger, arpeggios and a melody in turn"};
    if (name == "Music0")
        return {72, 65, Major, "F major", 32, {{0, 5, 3, 4, 0, 5, 1, 4}, {3, 0, 5, 4, 3, 0, 1, 4}}, 2, "ABCD",
                "first clusters: warm pads, plucked arpeggios, a bell melody"};
    if (name == "Music1")
        return {66, 57, Dorian, "A dorian", 32, {{0, 3, 6, 0, 5, 3, 4, 0}, {2, 3, 0, 6, 5, 6, 4, 4}}, 2, "ACBD",
                "slow and modal: open pads and sparse bells"};
    if (name == "Music2")
        return {76, 63, Lydian, "E flat lydian", 32, {{0, 1, 0, 4, 5, 1, 3, 4}, {3, 4, 5, 1, 0, 1, 3, 4}}, 2, "BADC",
                "bright: lydian pads with a steady plucked pulse"};
    if (name == "Music3")
        return {70, 67, Mixolydian, "G mixolydian", 32, {{0, 6, 3, 0, 5, 6, 3, 4}, {3, 6, 0, 4, 5, 3, 6, 0}}, 2, "ADBC",
                "the daily puzzles: gentle, folk-like pads and bells"};
    // Music4: the end sequence, longest and broadest.
    return {64, 60, Major, "C major", 40, {{0, 5, 3, 4, 0, 5, 1, 4}, {5, 3, 0, 4, 5, 2, 3, 4}, {3, 4, 5, 0, 3, 1, 4, 4}},
            2, "ABCDA", "the ending: slow chords, arpeggios and a bell melody over 2.5 minutes"};
}

// ---- Effects -----------------------------------------------------------------------------------

SynthClip Effect(const std::string& id, uint64_t seed) {
    Rng rng(seed);
    SynthClip clip;
    clip.Entry = std::string("Sfx/") + id;
    double seconds = 1.5;
    std::function<void(Mix&)> play;
    float wet = 0.45f;
    // Pentatonic in C for the flourishes, so every effect sits with every track.
    const int penta[] = {60, 62, 64, 67, 69, 72, 74, 76, 79, 81, 84, 86, 88};
    if (id == "PickUpTile") {
        clip.Description = "a light high pluck with a bell glint, lifting";
        seconds = 0.7;
        play = [&](Mix& m) { Pluck(m, 0, 84, 0.5, 0.5, rng, 0.3f); Bell(m, 0.02, 91, 0.12, 0.25, rng, 3.5, 1.0, 0.3f); };
    } else if (id == "DropTile") {
        clip.Description = "a soft lower pluck and a wooden knock, settling";
        seconds = 0.7;
        play = [&](Mix& m) { Pluck(m, 0, 72, 0.5, 0.55, rng, 0.3f); Pluck(m, 0.0, 60, 0.3, 0.35, rng, 0.2f); };
    } else if (id == "Click") {
        clip.Description = "a short, muted button pluck";
        seconds = 0.4;
        play = [&](Mix& m) { Pluck(m, 0, 79, 0.45, 0.22, rng, 0.2f); };
    } else if (id == "ShuffleIn" || id == "ShuffleOut") {
        const bool in = id == "ShuffleIn";
        clip.Description = in ? "a rising run of plucks and bells as the tiles fly in" : "a falling run as the tiles fly out";
        seconds = 2.2;
        play = [&, in](Mix& m) {
            for (int k = 0; k < 9; ++k) {
                const int note = penta[in ? k + 2 : 11 - k];
                Pluck(m, k * 0.07, note, 0.22, 0.9, rng);
                if (k % 3 == 0) Bell(m, k * 0.07 + 0.01, note + 12, 0.07, 0.8, rng);
            }
            Pad(m, 0, 0.5, in ? 67 : 60, 0.08, Hollow(), rng, 0.25, 0.9, 0.8f);
        };
    } else if (id == "Heart") {
        clip.Description = "two warm bells a major third apart";
        seconds = 2.0;
        play = [&](Mix& m) { Bell(m, 0, 76, 0.35, 0.9, rng, 2.0, 1.2); Bell(m, 0.13, 80, 0.3, 1.0, rng, 2.0, 1.2); };
    } else if (id == "Gong") {
        clip.Description = "a low gong with a long, darkening decay";
        seconds = 5.5;
        wet = 0.6f;
        play = [&](Mix& m) { Bell(m, 0, 41, 0.5, 2.6, rng, 1.41, 4.0); Bell(m, 0.0, 53, 0.18, 1.8, rng, 2.76, 2.0); };
    } else if (id == "Boom") {
        clip.Description = "a soft, deep thump with a rumble of air";
        seconds = 2.5;
        wet = 0.5f;
        play = [&](Mix& m) {
            double p = 0;
            float lp = 0;
            for (size_t i = 0; i < size_t(1.8 * m.Rate); ++i) {
                const double t = double(i) / m.Rate;
                p += (42 + 60 * std::exp(-t / 0.08)) / m.Rate;
                lp = 0.97f * lp + 0.03f * float(rng.Range(-1, 1));
                const double env = std::min(1.0, t / 0.006) * std::exp(-t / 0.35);
                m.Add(i, float((0.8 * std::sin(2 * Pi * p) + 2.5 * lp) * env * 0.6), 0.4f);
            }
            Bell(m, 0.01, 43, 0.12, 1.0, rng, 1.41, 1.5);
        };
    } else if (id == "LevelComplete1" || id == "LevelComplete2") {
        const bool big = id == "LevelComplete2";
        clip.Description = big ? "a perfect solve: a longer bell arpeggio over a swelling pad, with a sparkle"
                               : "a solve: a rising major bell arpeggio over a soft pad";
        seconds = big ? 4.0 : 3.0;
        play = [&, big](Mix& m) {
            const int notes[] = {72, 76, 79, 84, 88, 91};
            for (int k = 0; k < (big ? 6 : 4); ++k) Bell(m, k * 0.11, notes[k], 0.2, 1.4, rng);
            for (int n : {60, 64, 67}) Pad(m, 0, big ? 1.6 : 1.0, n, 0.09, Warm(), rng, 0.35, 1.4);
            if (big)
                for (int k = 0; k < 6; ++k) Bell(m, 0.7 + k * 0.06, 96 - (k % 3) * 5, 0.05, 0.6, rng, 3.5, 0.8);
        };
    } else if (id == "CompleteCluster") {
        clip.Description = "a cadence (IV to I) in bells, plucks and pads: a cluster is complete";
        seconds = 5.0;
        play = [&](Mix& m) {
            for (int n : {53, 57, 60, 65}) Pad(m, 0, 1.1, n, 0.07, Warm(), rng, 0.3, 1.0);
            for (int n : {48, 55, 60, 64, 67}) Pad(m, 1.2, 2.0, n, 0.07, Warm(), rng, 0.4, 1.8);
            const int run[] = {65, 69, 72, 77, 76, 79, 84};
            for (int k = 0; k < 7; ++k) (k < 4 ? Pluck(m, k * 0.14, run[k], 0.2, 1.2, rng) : Bell(m, 1.2 + (k - 4) * 0.14, run[k], 0.18, 1.6, rng));
        };
    } else if (id == "RevealBoss") {
        clip.Description = "a dark minor swell with a low bell: the boss pack appears";
        seconds = 5.0;
        wet = 0.6f;
        play = [&](Mix& m) {
            for (int n : {45, 52, 57, 60}) Pad(m, 0, 1.8, n, 0.09, Warm(), rng, 0.6, 1.6);
            Pluck(m, 0, 45, 0.3, 2.0, rng);
            Bell(m, 0.9, 45, 0.3, 2.0, rng, 1.41, 3.0);
            Bell(m, 1.0, 69, 0.08, 1.4, rng, 3.5, 1.5);
        };
    } else if (id == "UnlockCluster") {
        clip.Description = "a shimmer of rising fifths in bells over a bright pad";
        seconds = 4.0;
        play = [&](Mix& m) {
            const int fifths[] = {60, 67, 74, 81, 88};
            for (int k = 0; k < 5; ++k) Bell(m, k * 0.16, fifths[k], 0.17, 1.5, rng);
            for (int n : {60, 67, 76}) Pad(m, 0.1, 1.4, n, 0.07, Hollow(), rng, 0.6, 1.5, 0.8f);
        };
    } else {
        clip.Description = "(unknown effect)";
        play = [](Mix&) {};
    }
    Mix mix(seconds + 4.0, SfxRate, false);
    play(mix);
    clip.Samples = Finish(mix, 0, wet);
    Peak(clip.Samples, -3.0);
    return clip;
}

} // namespace

// Each id needs its own branch in Effect, so a new sound has to be added in both places.
std::vector<std::string> SfxIds() {
    return {"PickUpTile", "DropTile",       "ShuffleIn",  "ShuffleOut", "Heart",         "Gong",  "Boom",
            "LevelComplete1", "LevelComplete2", "CompleteCluster", "RevealBoss", "UnlockCluster", "Click"};
}

std::vector<std::string> AudioClipEntries() {
    std::vector<std::string> entries = {"AudioClip/Title", "AudioClip/Music0", "AudioClip/Music1", "AudioClip/Music2",
                                        "AudioClip/Music3", "AudioClip/Music4"};
    for (const std::string& id : SfxIds()) entries.push_back("Sfx/" + id);
    return entries;
}

// Splits each line at its first two colons, so a label must not contain one; "Intro:01:02.500"
// yields 62.5. Lines with fewer than two colons are skipped, and text that is not a number counts
// as 0.
std::vector<double> ParseTriggerMarkup(const std::string& markup) {
    std::vector<double> times;
    std::istringstream in(markup);
    std::string line;
    while (std::getline(in, line)) {
        const size_t a = line.find(':');
        const size_t b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        times.push_back(std::atof(line.substr(a + 1, b - a - 1).c_str()) * 60.0 + std::atof(line.substr(b + 1).c_str()));
    }
    return times;
}

SynthClip SynthesiseClip(const std::string& entry, uint64_t seed, const std::vector<double>& titleTriggers) {
    const uint64_t clipSeed = seed ^ HashName(entry);
    const std::string name = entry.substr(entry.find('/') + 1);
    if (entry.rfind("Sfx/", 0) == 0) return Effect(name, clipSeed);
    const Style st = TrackStyle(name);
    SynthClip clip;
    clip.Entry = entry;
    clip.Loop = true;
    clip.Tempo = st.Bpm;
    clip.Key = st.Key;
    clip.Description = st.Description;
    clip.Rate = MusicRate;
    clip.Channels = MusicChannels;
    clip.Samples = RenderMusic(st, clipSeed, name == "Title" ? titleTriggers : std::vector<double>{});
    return clip;
}

} // namespace vantor::content
