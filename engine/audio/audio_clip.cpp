#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace engine {

namespace {

std::set<AudioClip*>& LiveClips()
{
    // Never destroyed: clips held by other statics may outlive any ordinary static.
    static auto* clips = new std::set<AudioClip*>();
    return *clips;
}

uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t ReadLE64(const uint8_t* p)
{
    return uint64_t(ReadLE32(p)) | uint64_t(ReadLE32(p + 4)) << 32;
}

struct Format {
    int frequency = 0;
    int channels = 0;
    int64_t frames = 0;
};

// Reads the rate and channels from the Vorbis identification header, the length from the last page's
// granule position (the total number of frames).
bool ProbeOgg(const std::vector<uint8_t>& b, Format& f)
{
    if (b.size() < 58 || std::memcmp(b.data(), "OggS", 4) != 0) return false;
    size_t segments = b[26];
    size_t packet = 27 + segments;
    if (packet + 16 > b.size() || b[packet] != 1 || std::memcmp(&b[packet + 1], "vorbis", 6) != 0) return false;
    f.channels = b[packet + 11];
    f.frequency = int(ReadLE32(&b[packet + 12]));
    if (f.channels < 1 || f.channels > 8 || f.frequency < 1000 || f.frequency > 384000) return false;
    for (size_t i = b.size() - 27 + 1; i-- > 0;) {
        if (std::memcmp(&b[i], "OggS", 4) == 0) {
            uint64_t granule = ReadLE64(&b[i + 6]);
            if (granule == ~uint64_t(0)) continue; // a page on which no packet ends
            f.frames = int64_t(std::min<uint64_t>(granule, uint64_t(1) << 40));
            return true;
        }
    }
    return false;
}

bool ProbeWav(const std::vector<uint8_t>& b, Format& f)
{
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0) return false;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(b.data(), int(b.size()));
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) return false;
    int frameBytes = int(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    f.frequency = spec.freq;
    f.channels = spec.channels;
    f.frames = frameBytes > 0 ? int64_t(length / uint32_t(frameBytes)) : 0;
    SDL_FreeWAV(data);
    return f.frequency > 0 && f.channels > 0;
}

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

// A 16-bit PCM WAV file holding the samples.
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
        PutLE16(out, uint32_t(uint16_t(int16_t(clipped * 32767.0f))));
    }
    return out;
}

} // namespace

// Called by AudioDevice::Close: chunks must go before the mixer does.
void AudioClipsReleaseChunks()
{
    for (AudioClip* clip : LiveClips()) clip->ReleaseChunk();
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warning("AudioClip: cannot open \"" + path + "\"");
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromBytes(std::filesystem::path(path).stem().string(), std::move(bytes));
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(const std::string& name, std::vector<uint8_t> bytes)
{
    Format format;
    if (!ProbeWav(bytes, format) && !ProbeOgg(bytes, format)) {
        Log::Warning("AudioClip: \"" + name + "\" is neither a WAV nor an OGG Vorbis sound");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = name;
    clip->encoded = std::move(bytes);
    clip->frequencyHz = format.frequency;
    clip->channelCount = format.channels;
    clip->sampleFrames = format.frames;
    LiveClips().insert(clip.get());
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::string& name, const std::vector<float>& samples,
                                                  int channels, int frequency)
{
    if (channels < 1 || channels > 2 || frequency < 1000 || frequency > 384000 ||
        samples.size() % size_t(channels) != 0) {
        Log::Warning("AudioClip: \"" + name + "\": bad sample layout (" + std::to_string(channels) +
                     " channels at " + std::to_string(frequency) + " Hz)");
        return nullptr;
    }
    return FromBytes(name, EncodeWav(samples, channels, frequency));
}

AudioClip::~AudioClip()
{
    ReleaseChunk();
    LiveClips().erase(this);
}

Mix_Chunk* AudioClip::Chunk()
{
    if (!AudioDevice::IsOpen()) return nullptr;
    if (chunk && chunkGeneration == AudioDevice::Generation()) return chunk;
    if (decodeFailed) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), int(encoded.size()));
    chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) {
        decodeFailed = true;
        Log::Warning("AudioClip: cannot decode \"" + name + "\": " + Mix_GetError());
        return nullptr;
    }
    chunkGeneration = AudioDevice::Generation();
    return chunk;
}

void AudioClip::ReleaseChunk()
{
    if (chunk && AudioDevice::IsOpen() && chunkGeneration == AudioDevice::Generation()) Mix_FreeChunk(chunk);
    chunk = nullptr;
}

} // namespace engine
