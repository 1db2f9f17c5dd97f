#include "engine/core/random.h"

#include <random>

namespace engine {
namespace {
std::mt19937& Generator()
{
    static std::mt19937 gen(0x5EC7u);
    return gen;
}
} // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive) return minInclusive;
    // Drawn by hand so that the sequence is the same on every standard library.
    uint32_t span = uint32_t(int64_t(maxExclusive) - minInclusive);
    uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    uint32_t r;
    do r = Generator()(); while (r >= limit);
    return int(int64_t(minInclusive) + r % span);
}

float Random::Range(float minInclusive, float maxInclusive)
{
    return minInclusive + (maxInclusive - minInclusive) * value();
}

float Random::value() { return float(Generator()() >> 8) / float((1u << 24) - 1); }

} // namespace engine
