// Feeds arbitrary bytes to the sound decoders: as a clip, streamed, sought and mixed through a source.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    auto clip = engine::AudioClip::FromBytes("Fuzz", std::vector<uint8_t>(data, data + size));
    if (!clip) return 0;
    auto stream = clip->OpenStream();
    if (!stream) return 0;
    std::vector<float> block(2048 * 2);
    int64_t read = 0;
    for (int n; read < (1 << 17) && (n = stream->Read(block.data(), 2048)) > 0;) read += n;
    stream->Seek(clip->samples() / 2);
    stream->Read(block.data(), 2048);
    stream->Seek(-5);
    // The mixer's path: resampling to the output rate, looping past the end.
    engine::AudioSource source;
    source.clip = clip;
    source.loop = true;
    source.SetTime(clip->length() * 0.9f);
    source.Play();
    std::vector<float> out(size_t(4096) * 2, 0.0f);
    source.MixInto(out.data(), 4096);
    return 0;
}
