/*
 * Compares engine::ShortestTextSearch with std::to_chars, character for character, over chosen
 * edge values and random bit patterns of float and double, and ParseDouble with std::from_chars.
 * Each comparison test gathers its values in one vector, and CountMismatches then gives the number
 * of differing texts and the first such pair.
 */
#include "engine/core/shortest_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

template <typename T>
std::string Native(T value)
{
    // 64 characters are ample, since the shortest form of a double takes about 24 at most.
    // to_chars writes no terminator, so result.ptr marks the end of the text.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Copies the bits unchanged instead of converting the number. Bits must be as wide as T, because
// sizeof value bytes are read from it.
template <typename T, typename Bits>
T FromBits(Bits bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Values where the shortest text is hard to get right: powers of two (lopsided rounding intervals),
// the extremes and subnormals, decimals a player's save holds, and the switch between the two forms.
template <typename T>
std::vector<T> EdgeValues()
{
    using L = std::numeric_limits<T>;
    std::vector<T> values{T(0), -T(0), L::min(), L::max(), L::lowest(), L::denorm_min(), L::epsilon(),
                          L::infinity(), -L::infinity(), T(960), T(0.1), T(1e20), T(1e21), T(123456789),
                          T(1e-5), T(0.0001), T(1.5e-7), T(30), T(100000), T(1e15), T(1e16), T(1e17)};
    // For float this runs from -125 - 24 = -149, the exponent of the smallest subnormal, up to
    // 128, where ldexp overflows to infinity and nextafter towards zero gives the largest finite
    // value.
    for (int e = L::min_exponent - L::digits; e <= L::max_exponent; ++e) {
        const T p = std::ldexp(T(1), e);
        values.insert(values.end(), {p, std::nextafter(p, T(0)), std::nextafter(p, L::infinity()), -p});
    }
    for (int k = -20000; k <= 20000; ++k) values.insert(values.end(), {T(k) / T(1000), T(k) / T(7), T(k) * T(1e7)});
    return values;
}

template <typename T>
int CountMismatches(const std::vector<T>& values, std::string* first)
{
    int mismatches = 0;
    for (T v : values) {
        const std::string ours = engine::ShortestTextSearch(v);
        const std::string native = Native(v);
        // The counter is raised only on a difference, so *first is written once at most and stays
        // as it was when all texts agree.
        if (ours != native && mismatches++ == 0)
            *first = native + " written as " + ours;
    }
    return mismatches;
}

TEST(ShortestText, FloatsMatchToCharsOnEdgesAndRandomBits)
{
    std::vector<float> values = EdgeValues<float>();
    std::mt19937 random(20261225);
    for (int i = 0; i < 300000; ++i) {
        const float v = FromBits<float>(uint32_t(random()));
        // Random bits also form NaNs, which are left out; infinities stay in. The fixed seed makes
        // a failure repeatable.
        if (!std::isnan(v)) values.push_back(v);
    }
    std::string first;
    EXPECT_EQ(CountMismatches(values, &first), 0) << "first: " << first;
}

// The mask 0x7f7fffff for the widened floats clears the sign and the lowest exponent bit. The
// exponent can then not be all ones, so no NaN or infinity arises and no filter is needed there.
TEST(ShortestText, DoublesMatchToCharsOnEdgesAndRandomBits)
{
    std::vector<double> values = EdgeValues<double>();
    std::mt19937_64 random(20261225);
    for (int i = 0; i < 150000; ++i) {
        const double v = FromBits<double>(uint64_t(random()));
        if (!std::isnan(v)) values.push_back(v);
    }
    // Floats widened to doubles: what the saves write for float members.
    for (int i = 0; i < 50000; ++i) values.push_back(double(FromBits<float>(uint32_t(random()) & 0x7f7fffffu)));
    std::string first;
    EXPECT_EQ(CountMismatches(values, &first), 0) << "first: " << first;
}

TEST(ShortestText, ParseDoubleReadsWhatToCharsReads)
{
    for (const char* text : {"0.1", "-2.5e-07", "1e+300", "30", "5e-324"}) {
        double ours = 0, native = 0;
        ASSERT_TRUE(engine::ParseDouble(text, text + std::strlen(text), ours)) << text;
        std::from_chars(text, text + std::strlen(text), native);
        // Equality is exact: both parsers must round to the same double, down to 5e-324, the
        // smallest subnormal.
        EXPECT_EQ(ours, native) << text;
    }
    double ignored = 0;
    const char* junk = "x1";
    EXPECT_FALSE(engine::ParseDouble(junk, junk + 2, ignored));
}

} // namespace
