/*
 * Packs text by deflating it and writing the bytes as Base64, and unpacks it by the reverse steps.
 * Both directions must agree on the raw stream format, as there is no header to tell them apart.
 * The Base64 decoder reports bad text with an empty optional, which Decompress turns into an
 * exception like its other failures.
 */
#include "lib/utils/string_compression.h"

#include <stdexcept>
#include <zlib.h>

namespace spectrel::utils {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t maxInflatedSize = 64u << 20; // a save is a few hundred kilobytes; refuse zip bombs

int DecodeChar(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

std::string Base64Encode(std::string_view bytes)
{
    std::string out;
    // Each started group of three bytes becomes four characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts through uint8_t stop bytes above 127 from being sign-extended over their
        // neighbours. "Man" is 0x4D616E and encodes as "TWFu".
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One leftover byte gives two characters and "==", two give three and "=": "M" becomes "TQ=="
    // and "Ma" becomes "TWE=".
    if (size_t rest = bytes.size() - i; rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the final group; elsewhere '=' reaches
            // DecodeChar and is refused.
            if (c == '=' && last && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            const int d = DecodeChar(c);
            // The pad test rejects a character after padding, as in "TQ=a".
            if (d < 0 || pad > 0) return std::nullopt;
            v = v << 6 | uint32_t(d);
        }
        out += char(v >> 16);
        if (pad < 2) out += char((v >> 8) & 0xff);
        if (pad < 1) out += char(v & 0xff);
    }
    return out;
}

std::string StringCompression::Compress(const std::string& uncompressedString)
{
    z_stream stream{};
    // Negative window bits select raw DEFLATE with no zlib header or checksum; inflateInit2 below
    // must use the same setting.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("StringCompression: deflateInit2 failed");
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH has room to
    // complete.
    std::string compressed(deflateBound(&stream, uLong(uncompressedString.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(uncompressedString.data()));
    stream.avail_in = uInt(uncompressedString.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = uInt(compressed.size());
    const int result = deflate(&stream, Z_FINISH);
    // total_out is read while the stream is still set up, and the result is tested only after
    // deflateEnd, so a failure does not leak its state.
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("StringCompression: deflate failed");
    return Base64Encode(compressed);
}

std::string StringCompression::Decompress(const std::string& compressedString)
{
    auto bytes = Base64Decode(compressedString);
    if (!bytes) throw std::runtime_error("StringCompression: not Base64 text");
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) throw std::runtime_error("StringCompression: inflateInit2 failed");
    stream.next_in = reinterpret_cast<Bytef*>(bytes->data());
    stream.avail_in = uInt(bytes->size());
    std::string out;
    char chunk[16384];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) break;
        out.append(chunk, sizeof chunk - stream.avail_out);
        // Checked after every chunk, so output passes the limit by at most 16 KiB before stopping.
        // Overwriting result makes even a finished stream fail the test below.
        if (out.size() > maxInflatedSize) { result = Z_MEM_ERROR; break; }
        // Input used up with room left in the chunk means inflate has nothing more to give, so the
        // stream was cut short.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) { result = Z_BUF_ERROR; break; }
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("StringCompression: not a complete DEFLATE stream");
    return out;
}

} // namespace spectrel::utils
