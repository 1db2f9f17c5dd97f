#pragma once
// Decodes a WAV or OGG Vorbis file a block at a time, so a long track never sits decoded in memory.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

using SoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

class AudioStream {
public:
    virtual ~AudioStream() = default;

    // Opens the bytes as 16-bit PCM WAV or OGG Vorbis (1 or 2 channels); nullptr for anything else.
    static std::unique_ptr<AudioStream> Open(SoundBytes bytes);
    // Vorbis decoders set up so far: each reads the file's codebooks, a millisecond or more.
    static int VorbisDecodersSetUp();

    int Channels() const { return channels; }
    int Frequency() const { return frequency; }
    int64_t Frames() const { return frames; } // length, frames per channel

    // Up to `maxFrames` interleaved frames in -1..1; 0 at the end or on damaged data.
    virtual int Read(float* out, int maxFrames) = 0;
    // False when the position cannot be reached (the stream then reads from where it is).
    virtual bool Seek(int64_t frame) = 0;

protected:
    int channels = 0;
    int frequency = 0;
    int64_t frames = 0;
};

} // namespace engine
