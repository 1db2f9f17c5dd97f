/*
 * Decodes WAV and OGG Vorbis sound from bytes in memory into interleaved float frames.
 * `AudioStream::Open` tries the WAV reader first and then Vorbis; a reader that refuses the bytes
 * returns null. An opened stream shares ownership of the encoded bytes and keeps its own read
 * position, so several streams can play the same bytes independently. Vorbis data reaches
 * libvorbisfile through callbacks that act as a file over those bytes.
 */
#include "engine/audio/audio_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace engine {

namespace {

std::atomic<int> vorbisDecoders{0};

uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadLE16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// 16-bit PCM WAV read straight from its bytes.
class WavStream : public AudioStream {
public:
    // Walks the RIFF chunks, each an 8-byte header and a body, until the sample data is found. The
    // format chunk has to come before it, because the data chunk settles the result with whatever
    // format has been read so far.
    static std::unique_ptr<AudioStream> Open(SoundBytes bytes)
    {
        const std::vector<uint8_t>& b = *bytes;
        if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0) return nullptr;
        int channels = 0, rate = 0, bits = 0, format = 0;
        size_t at = 12;
        while (at + 8 <= b.size()) {
            const uint32_t size = ReadLE32(&b[at + 4]);
            const size_t body = at + 8;
            // Compared with the bytes left rather than added to the offset, so a huge size cannot
            // overflow. A chunk cut short by the end of the file refuses the whole file.
            if (size > b.size() - body) return nullptr;
            if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) {
                format = ReadLE16(&b[body]);
                channels = ReadLE16(&b[body + 2]);
                rate = int(ReadLE32(&b[body + 4]));
                bits = ReadLE16(&b[body + 14]);
            } else if (std::memcmp(&b[at], "data", 4) == 0) {
                if (format != 1 || bits != 16 || channels < 1 || channels > 2 || rate < 1000 || rate > 384000)
                    return nullptr;
                std::unique_ptr<WavStream> s(new WavStream());
                s->bytes = std::move(bytes);
                s->channels = channels;
                s->frequency = rate;
                s->data = body;
                // The division drops an incomplete last frame: 10 bytes of stereo make 2 frames.
                s->frames = int64_t(size / uint32_t(2 * channels));
                return s;
            }
            // Chunks are padded to an even length. A 5-byte body at 20 puts the next header at 20
            // + 5 + 1 = 26.
            at = body + size + (size & 1);
        }
        return nullptr;
    }

    int Read(float* out, int maxFrames) override
    {
        const int n = int(std::min<int64_t>(maxFrames, frames - position));
        if (n <= 0) return 0;
        const uint8_t* p = bytes->data() + data + size_t(position) * size_t(2 * channels);
        // -32768 becomes exactly -1, while 32767 stays just below 1.
        for (int i = 0; i < n * channels; ++i) out[i] = float(int16_t(ReadLE16(p + 2 * i))) / 32768.0f;
        position += n;
        return n;
    }

    bool Seek(int64_t frame) override
    {
        // The end itself is a valid position; the next `Read` there returns 0.
        if (frame < 0 || frame > frames) return false;
        position = frame;
        return true;
    }

private:
    SoundBytes bytes;
    size_t data = 0;
    int64_t position = 0;
};

// OGG Vorbis through libvorbisfile, reading the file from memory.
class VorbisStream : public AudioStream {
public:
    static std::unique_ptr<AudioStream> Open(SoundBytes bytes)
    {
        if (bytes->size() < 4 || std::memcmp(bytes->data(), "OggS", 4) != 0) return nullptr;
        // libvorbisfile keeps this object's address for its callbacks, so the stream has to stay
        // where it is allocated.
        std::unique_ptr<VorbisStream> s(new VorbisStream());
        s->bytes = std::move(bytes);
        // There is no close callback because the shared pointer owns the bytes.
        ov_callbacks callbacks{&ReadCallback, &SeekCallback, nullptr, &TellCallback};
        if (ov_open_callbacks(s.get(), &s->file, nullptr, 0, callbacks) != 0) return nullptr;
        // Set before the checks below, so that a stream they refuse still has its decoder cleared
        // by the destructor. After a failed open it stays false and there is nothing to clear.
        s->opened = true;
        ++vorbisDecoders;
        const vorbis_info* info = ov_info(&s->file, -1);
        const ogg_int64_t total = ov_pcm_total(&s->file, -1);
        if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1000 || info->rate > 384000 || total <= 0)
            return nullptr;
        s->channels = info->channels;
        s->frequency = int(info->rate);
        s->frames = total;
        return s;
    }

    ~VorbisStream() override
    {
        if (opened) ov_clear(&file);
    }

    // libvorbisfile may hand over fewer frames than asked, so this loops until `out` is full or
    // the stream stops. Frames decoded before a stop are still returned.
    int Read(float* out, int maxFrames) override
    {
        int done = 0;
        int holes = 0;
        while (done < maxFrames) {
            float** pcm = nullptr;
            int section = 0;
            const long n = ov_read_float(&file, &pcm, maxFrames - done, &section);
            // Up to seven gaps are skipped in one call; the eighth falls through and ends the
            // read, so badly damaged data cannot hold the caller here.
            if (n == OV_HOLE && ++holes < 8) continue; // a gap in the data: skip it
            if (n <= 0) break;
            // A chained file may change its layout; anything but the first layout ends the stream.
            const vorbis_info* info = ov_info(&file, -1);
            if (!info || info->channels != channels) break;
            // The decoder gives one array per channel, which are interleaved here. Decoded Vorbis
            // can overshoot full scale, hence the clamp.
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) out[(done + i) * channels + c] = std::clamp(pcm[c][i], -1.0f, 1.0f);
            done += int(n);
        }
        return done;
    }

    bool Seek(int64_t frame) override
    {
        // Unlike the WAV reader, a position outside the stream is moved to the nearest end instead
        // of being refused.
        return ov_pcm_seek(&file, std::clamp<int64_t>(frame, 0, frames)) == 0;
    }

private:
    // Follows `fread`: only whole items are copied and counted, and 0 means the end. The size test
    // guards the division.
    static size_t ReadCallback(void* ptr, size_t size, size_t count, void* source)
    {
        auto* s = static_cast<VorbisStream*>(source);
        if (size == 0) return 0;
        const size_t left = s->bytes->size() - s->offset;
        const size_t items = std::min(count, left / size);
        std::memcpy(ptr, s->bytes->data() + s->offset, items * size);
        s->offset += items * size;
        return items;
    }
    static int SeekCallback(void* source, ogg_int64_t offset, int whence)
    {
        auto* s = static_cast<VorbisStream*>(source);
        const int64_t size = int64_t(s->bytes->size());
        int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? int64_t(s->offset) + offset : size + offset;
        // Landing exactly on the end is allowed, as the library seeks there to find the file's
        // length.
        if (to < 0 || to > size) return -1;
        s->offset = size_t(to);
        return 0;
    }
    static long TellCallback(void* source) { return long(static_cast<VorbisStream*>(source)->offset); }

    SoundBytes bytes;
    size_t offset = 0;
    OggVorbis_File file{};
    bool opened = false;
};

} // namespace

int AudioStream::VorbisDecodersSetUp() { return vorbisDecoders; }

std::unique_ptr<AudioStream> AudioStream::Open(SoundBytes bytes)
{
    if (!bytes) return nullptr;
    // Passes a copy of the shared pointer, so the bytes are still held here for the Vorbis
    // attempt.
    if (auto wav = WavStream::Open(bytes)) return wav;
    return VorbisStream::Open(std::move(bytes));
}

} // namespace engine
