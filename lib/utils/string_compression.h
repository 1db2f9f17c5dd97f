#pragma once
// Text squeezed for a text-only cloud slot: raw DEFLATE (fastest level), then standard Base64.
#include <optional>
#include <string>
#include <string_view>

namespace spectrel::utils {

class StringCompression {
public:
    static std::string Compress(const std::string& uncompressedString);
    // Throws std::runtime_error on text that is not Base64 or not a raw DEFLATE stream.
    static std::string Decompress(const std::string& compressedString);
};

std::string Base64Encode(std::string_view bytes);
// Standard alphabet with padding; null on any other character or a bad length.
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace spectrel::utils
