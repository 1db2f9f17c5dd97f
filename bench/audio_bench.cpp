// The cost of the sound: mixing a frame's share of a streamed Vorbis track, as the game loop does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/ogg_vorbis_encoder.h"

namespace {

std::shared_ptr<engine::AudioClip> Track()
{
    static auto clip = [] {
        std::vector<float> s(size_t(22050 * 20));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = float(0.2 * std::sin(0.05 * double(i)) + 0.1 * std::sin(0.1313 * double(i)) * std::sin(1e-4 * double(i)));
        return engine::AudioClip::FromBytes("Bench", engine::EncodeOggVorbis(s, 1, 22050, 0.0f));
    }();
    return clip;
}

// Two music channels in a cross-fade plus one effect: the busiest the game gets for long.
void BM_MixOneFrame(benchmark::State& state)
{
    engine::AudioSource a, b, fx;
    for (auto* s : {&a, &b, &fx}) {
        s->clip = Track();
        s->loop = true;
        s->Play();
    }
    b.volume = 0.5f;
    std::vector<float> out(size_t(735) * 2);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        engine::AudioDevice::Mix(out.data(), 735); // 1/60 s at 44.1 kHz
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixOneFrame);

} // namespace
