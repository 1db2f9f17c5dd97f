// The web build's floating-point text against the desktop's: reads "f|d HEXBITS TEXT" lines that the
// desktop's std::to_chars wrote and checks that this build writes every value the same way.
//   shortest_text_check --write N > values.txt     (desktop: N random floats and doubles plus edges)
//   node shortest_text_check.js < values.txt       (web: exit 1 and the first differences)
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/core/shortest_text.h"

namespace {

template <typename T, typename Bits>
T FromBits(Bits bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <typename T, typename Bits>
Bits ToBits(T value)
{
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void WriteFloat(float v) { std::printf("f %08" PRIx32 " %s\n", ToBits<float, uint32_t>(v), engine::ShortestText(v).c_str()); }
void WriteDouble(double v) { std::printf("d %016" PRIx64 " %s\n", ToBits<double, uint64_t>(v), engine::ShortestText(v).c_str()); }

int Write(int n)
{
    std::mt19937_64 random(20261225);
    for (int e = -160; e <= 130; ++e) {
        const float p = std::ldexp(1.0f, e);
        WriteFloat(p); WriteFloat(std::nextafter(p, 0.0f)); WriteFloat(std::nextafter(p, INFINITY));
    }
    for (int e = -1075; e <= 1024; ++e) {
        const double p = std::ldexp(1.0, e);
        WriteDouble(p); WriteDouble(std::nextafter(p, 0.0)); WriteDouble(std::nextafter(p, INFINITY));
    }
    for (int k = -3000; k <= 3000; ++k) { WriteFloat(float(k) / 100); WriteDouble(double(k) / 1000); WriteFloat(float(k) * 1e6f); }
    for (int i = 0; i < n; ++i) {
        const float f = FromBits<float>(uint32_t(random()));
        const double d = FromBits<double>(uint64_t(random()));
        if (!std::isnan(f)) WriteFloat(f);
        if (!std::isnan(d)) WriteDouble(d);
    }
    return 0;
}

int Check()
{
    char kind = 0, bits[32], text[64];
    long checked = 0, wrong = 0;
    while (std::scanf(" %c %31s %63s", &kind, bits, text) == 3) {
        const std::string ours = kind == 'f' ? engine::ShortestText(FromBits<float>(uint32_t(std::strtoul(bits, nullptr, 16))))
                                             : engine::ShortestText(FromBits<double>(uint64_t(std::strtoull(bits, nullptr, 16))));
        ++checked;
        if (ours != text && ++wrong <= 5) std::printf("%c %s: desktop %s, here %s\n", kind, bits, text, ours.c_str());
    }
    std::printf("shortest text: %ld of %ld values differ from the desktop's\n", wrong, checked);
    return checked > 0 && wrong == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write") return Write(std::atoi(argv[2]));
    return Check();
}
