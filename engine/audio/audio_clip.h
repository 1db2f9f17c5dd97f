#pragma once
// A sound: the bytes of a WAV or OGG Vorbis file (or generated samples). It stays encoded unless
// decoded at load; every playing source decodes its own stream from these bytes a block at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.h"

namespace engine {

class AudioClip {
public:
    // nullptr (logged) when the file is missing or is neither WAV nor OGG Vorbis.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path);
    // nullptr (logged) when the bytes do not open as a 16-bit PCM WAV or an OGG Vorbis file.
    static std::shared_ptr<AudioClip> FromBytes(const std::string& name, std::vector<uint8_t> bytes);
    // The same, decoded once into 16-bit PCM: playing it then opens no Vorbis decoder on the frame
    // (setting one up costs milliseconds). For short sounds played often; music stays compressed.
    static constexpr int MaxDecodedSeconds = 30; // longer ones stay compressed
    static std::shared_ptr<AudioClip> FromBytesDecoded(const std::string& name, std::vector<uint8_t> bytes);
    // Interleaved samples in -1..1 (clipped); `channels` 1 or 2.
    static std::shared_ptr<AudioClip> FromSamples(const std::string& name, const std::vector<float>& samples,
                                                  int channels, int frequency);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    std::string name;

    float length() const { return frequencyHz > 0 ? float(double(sampleFrames) / frequencyHz) : 0.0f; }
    int frequency() const { return frequencyHz; }
    int channels() const { return channelCount; }
    int64_t samples() const { return sampleFrames; } // frames per channel
    size_t encodedSize() const { return encoded ? encoded->size() : 0; }

    // A new decoder over the clip's bytes, at its start.
    std::unique_ptr<AudioStream> OpenStream() const;

private:
    AudioClip() = default;

    SoundBytes encoded; // the WAV or OGG file
    int frequencyHz = 0;
    int channelCount = 0;
    int64_t sampleFrames = 0;
};

// A 16-bit PCM WAV file holding the samples (interleaved, -1..1, clipped).
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int frequency);

} // namespace engine
