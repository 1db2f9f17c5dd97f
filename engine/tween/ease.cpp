/*
 * Computes easing curves as pure functions of time and translates between curves and their names.
 * Evaluate settles both ends first, so the formulas see times strictly between 0 and 1. The three
 * bounce curves share OutBounceF, and both name lookups scan one constant table.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {

namespace {
constexpr float HalfPi = Pi * 0.5f;
// Sets the depth of the swing: with this value InBack dips to about -0.1 near t = 0.42.
constexpr float BackS = 1.70158f;
// InOutBack halves its output, so a larger constant keeps the dip at about -0.1.
constexpr float BackS2 = BackS * 1.525f;

// Four parabolas of equal steepness, each shifted to its own low point at 0, 0.75, 0.9375 and
// 0.984375. For t = 0.5 the second applies: t becomes about -0.045, giving 0.0156 + 0.75 = 0.7656.
float OutBounceF(float t)
{
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

struct NamedEase {
    const char* name;
    Ease ease;
};
// Needs one row for each Ease value: without it EaseByName cannot find the curve and EaseName
// reports "Linear".
constexpr NamedEase Names[] = {
    {"Linear", Ease::Linear},
    {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine}, {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart}, {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint}, {"OutQuint", Ease::OutQuint}, {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo}, {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc}, {"OutCirc", Ease::OutCirc}, {"InOutCirc", Ease::InOutCirc},
    {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
    {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
    {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce}, {"InOutBounce", Ease::InOutBounce},
};
} // namespace

float Evaluate(Ease ease, float t)
{
    if (!(t > 0.0f)) return 0.0f; // also catches NaN
    // Pins the end exactly; some formulas miss theirs, as InExpo would give 2^-10, about 0.001, at
    // t = 0.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * HalfPi);
    case Ease::OutSine: return std::sin(t * HalfPi);
    case Ease::InOutSine: return -0.5f * (std::cos(Pi * t) - 1.0f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    // Each half is the In curve at double speed and half height, hence the factor 2, then 4, 8 and
    // 16 for the higher powers. Here 0.25 gives 0.125 and 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: { float u = 1.0f - t; return 1.0f - u * u * u; }
    case Ease::InOutCubic: { float u = 1.0f - t; return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u; }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: { float u = 1.0f - t; return 1.0f - u * u * u * u; }
    case Ease::InOutQuart: { float u = 1.0f - t; return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u; }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: { float u = 1.0f - t; return 1.0f - u * u * u * u * u; }
    case Ease::InOutQuint: {
        float u = 1.0f - t;
        return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f - 16.0f * u * u * u * u * u;
    }
    case Ease::InExpo: return std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        // Both halves give 0.5 at t = 0.5, where the exponent is 0.
        return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f) : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    // With t below 1 the value under the root stays positive.
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: { float u = t - 1.0f; return std::sqrt(1.0f - u * u); }
    case Ease::InOutCirc:
        return t < 0.5f ? 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t))
                        : 0.5f * (std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f)) + 1.0f);
    case Ease::InBack: return t * t * ((BackS + 1.0f) * t - BackS);
    case Ease::OutBack: { float u = t - 1.0f; return u * u * ((BackS + 1.0f) * u + BackS) + 1.0f; }
    case Ease::InOutBack: {
        // Runs from 0 to 2; at u = 1 both branches give 0.5, so the halves join.
        float u = 2.0f * t;
        if (u < 1.0f) return 0.5f * (u * u * ((BackS2 + 1.0f) * u - BackS2));
        u -= 2.0f;
        return 0.5f * (u * u * ((BackS2 + 1.0f) * u + BackS2) + 2.0f);
    }
    case Ease::InElastic: {
        // One swing lasts 0.3 of the time. The offset 10.75 puts the sine at -1 when t = 1, so the
        // curve ends on 1.
        constexpr float c = 2.0f * Pi / 3.0f;
        return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c);
    }
    case Ease::OutElastic: {
        constexpr float c = 2.0f * Pi / 3.0f;
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c) + 1.0f;
    }
    case Ease::InOutElastic: {
        // The offset 11.125 puts the sine at -1 when t = 0.5, so both halves meet at 0.5.
        constexpr float c = 2.0f * Pi / 4.5f;
        return t < 0.5f ? -0.5f * std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c)
                        : 0.5f * std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c) + 1.0f;
    }
    // OutBounce turned around in both time and value.
    case Ease::InBounce: return 1.0f - OutBounceF(1.0f - t);
    case Ease::OutBounce: return OutBounceF(t);
    case Ease::InOutBounce:
        // For t = 0.25 this is 0.5 * (1 - 0.7656), about 0.117.
        return t < 0.5f ? 0.5f * (1.0f - OutBounceF(1.0f - 2.0f * t)) : 0.5f * (1.0f + OutBounceF(2.0f * t - 1.0f));
    }
    // Reached by a value outside the enum, such as a cast integer, which then runs linearly.
    return t;
}

std::optional<Ease> EaseByName(std::string_view name)
{
    for (const auto& n : Names)
        if (name == n.name) return n.ease;
    return std::nullopt;
}

const char* EaseName(Ease ease)
{
    // The result points to a string literal, so callers must not free it.
    for (const auto& n : Names)
        if (n.ease == ease) return n.name;
    return "Linear";
}

} // namespace engine
