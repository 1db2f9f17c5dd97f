#pragma once
// Encodes samples as an OGG Vorbis file (the content generator's music and the tests' clips).
#include <cstdint>
#include <vector>

namespace engine {

// Interleaved samples in -1..1, 1 or 2 channels; `quality` is Vorbis VBR quality (-0.1 .. 1).
// The same input and serial give the same bytes. Empty on an encoder failure.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int frequency, float quality,
                                     int serial = 1);

} // namespace engine
