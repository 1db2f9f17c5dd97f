/*
 * Encodes samples to an OGG Vorbis file in memory in one pass. The three header packets go out
 * first; then blocks of samples pass through Vorbis analysis and its bitrate stage into packets,
 * which the Ogg stream gathers into pages appended to the result.
 */
#include "engine/audio/ogg_vorbis_encoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace engine {

std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int frequency, float quality,
                                     int serial)
{
    std::vector<uint8_t> out;
    // Samples that do not divide into whole frames are refused before any library state exists to
    // release.
    if (channels < 1 || channels > 2 || samples.size() % size_t(channels) != 0) return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, frequency, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_page page;
    ogg_packet packet;
    auto writePage = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    // The flush that follows forces the headers out, because Vorbis audio must begin on a fresh
    // page.
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

    const size_t frames = samples.size() / size_t(channels);
    const size_t blockFrames = 1024;
    // The loop ends only after a write of 0 frames, which lets the encoder release what it still
    // holds. 2500 frames go in as 1024, 1024, 452 and 0.
    for (size_t at = 0;; ) {
        const size_t n = std::min(blockFrames, frames - at);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = std::clamp(samples[(at + i) * size_t(channels) + size_t(c)], -1.0f, 1.0f);
        }
        vorbis_analysis_wrote(&dsp, int(n)); // 0 marks the end
        // Analysis blocks do not line up with the blocks written: one write may yield none or
        // several, so each stage is drained before more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) writePage(page);
            }
        }
        if (n == 0) break;
        at += n;
    }
    while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

    // Torn down in reverse order of setup: the block refers to the dsp state, and that to the
    // info, so info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace engine
