#pragma once
// A sound: WAV or OGG bytes, or generated samples. Decoded for the mixer the first time it is played.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class AudioClip {
public:
    // nullptr (logged) when the file is missing or is neither WAV nor OGG Vorbis.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path);
    static std::shared_ptr<AudioClip> FromBytes(const std::string& name, std::vector<uint8_t> bytes);
    // Interleaved samples in -1..1 (clipped); `channels` 1 or 2.
    static std::shared_ptr<AudioClip> FromSamples(const std::string& name, const std::vector<float>& samples,
                                                  int channels, int frequency);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    std::string name;

    float length() const { return frequencyHz > 0 ? float(double(sampleFrames) / frequencyHz) : 0.0f; }
    int frequency() const { return frequencyHz; }
    int channels() const { return channelCount; }
    int64_t samples() const { return sampleFrames; } // frames per channel

    // The decoded sound in the output's format; nullptr while the output is closed or silent.
    Mix_Chunk* Chunk();
    void ReleaseChunk();

private:
    AudioClip() = default;

    std::vector<uint8_t> encoded; // the WAV or OGG file
    int frequencyHz = 0;
    int channelCount = 0;
    int64_t sampleFrames = 0;
    Mix_Chunk* chunk = nullptr;
    int chunkGeneration = 0;
    bool decodeFailed = false;
};

} // namespace engine
