/*
 * Builds sounds from a file, from bytes in memory or from float samples; each way ends in
 * FromBytes, which opens a trial stream to prove the bytes decode and to learn their rate,
 * channels and length. Decoding at load swaps the clip's bytes for a PCM WAV made by EncodeWav, so
 * OpenStream serves both forms in the same way.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace engine {

namespace {

// The casts keep the low byte and drop the rest, so 0x1234 goes out as 0x34, 0x12 whatever the
// machine's own byte order.
void PutLE16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v)
{
    PutLE16(out, v & 0xffff);
    PutLE16(out, v >> 16);
}

} // namespace

// Sizes are settled before any sample is written: 100 stereo frames are 200 floats, so 400 data
// bytes, and the RIFF size field gets 436.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int frequency)
{
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLE32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE32(out, 16);
    PutLE16(out, 1);
    PutLE16(out, uint32_t(channels));
    PutLE32(out, uint32_t(frequency));
    PutLE32(out, uint32_t(frequency * channels * 2));
    PutLE16(out, uint32_t(channels * 2));
    PutLE16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE32(out, dataBytes);
    for (float s : samples) {
        float clipped = std::clamp(s, -1.0f, 1.0f);
        // Going through uint16_t keeps the two's complement bits: -1.0 becomes -32767, stored as
        // 0x8001.
        PutLE16(out, uint32_t(uint16_t(int16_t(std::lround(clipped * 32767.0f)))));
    }
    return out;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warning("AudioClip: cannot open \"" + path + "\"");
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The clip is named after the file without folder or extension: "sfx/jump.ogg" gives "jump".
    return FromBytes(std::filesystem::path(path).stem().string(), std::move(bytes));
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(const std::string& name, std::vector<uint8_t> bytes)
{
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    std::unique_ptr<AudioStream> probe = AudioStream::Open(shared);
    if (!probe) {
        Log::Warning("AudioClip: \"" + name + "\" is neither a WAV nor an OGG Vorbis sound");
        return nullptr;
    }
    // make_shared cannot reach the private constructor.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = name;
    clip->encoded = std::move(shared);
    clip->frequencyHz = probe->Frequency();
    clip->channelCount = probe->Channels();
    clip->sampleFrames = probe->Frames();
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromBytesDecoded(const std::string& name, std::vector<uint8_t> bytes)
{
    std::shared_ptr<AudioClip> clip = FromBytes(name, std::move(bytes));
    // A failed load passes through as nullptr, and a WAV is PCM already; the size test keeps
    // memcmp inside the buffer.
    if (!clip || (clip->encoded->size() >= 4 && std::memcmp(clip->encoded->data(), "RIFF", 4) == 0)) return clip;
    // A long sound (or a header claiming one) stays compressed rather than filling the memory.
    if (clip->sampleFrames > int64_t(MaxDecodedSeconds) * clip->frequencyHz) return clip;
    std::unique_ptr<AudioStream> stream = clip->OpenStream();
    if (!stream) return clip;
    std::vector<float> samples(size_t(std::max<int64_t>(clip->sampleFrames, 0)) * size_t(clip->channelCount));
    int64_t read = 0;
    // Reads at most 4096 frames a call, so 10000 frames take 4096, 4096 and 1808; a result of zero
    // or less ends the loop early.
    for (int n; read < clip->sampleFrames &&
                (n = stream->Read(samples.data() + size_t(read) * size_t(clip->channelCount),
                                  int(std::min<int64_t>(4096, clip->sampleFrames - read)))) > 0;)
        read += n;
    if (read == 0) return clip; // nothing decodes: left as it came, to end at once when played
    // A damaged file decodes short: the clip is as long as what could be heard.
    samples.resize(size_t(read) * size_t(clip->channelCount));
    // Bytes and frame count change together, so length() agrees with what a new stream will play.
    clip->encoded = std::make_shared<const std::vector<uint8_t>>(EncodeWav(samples, clip->channelCount, clip->frequencyHz));
    clip->sampleFrames = read;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::string& name, const std::vector<float>& samples,
                                                  int channels, int frequency)
{
    // The channel range is tested first, so the remainder is never taken by zero; three samples in
    // stereo are refused as an incomplete frame.
    if (channels < 1 || channels > 2 || frequency < 1000 || frequency > 384000 ||
        samples.size() % size_t(channels) != 0) {
        Log::Warning("AudioClip: \"" + name + "\": bad sample layout (" + std::to_string(channels) +
                     " channels at " + std::to_string(frequency) + " Hz)");
        return nullptr;
    }
    return FromBytes(name, EncodeWav(samples, channels, frequency));
}

std::unique_ptr<AudioStream> AudioClip::OpenStream() const
{
    return AudioStream::Open(encoded);
}

} // namespace engine
