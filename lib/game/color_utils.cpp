/*
 * Converts colours between sRGB, HSV and OKLab, and blends or grades them in those spaces. Each
 * blend weighs its four corner colours with CornerWeights, mixes them component by component in
 * the chosen space and converts the result back. The way into OKLab undoes the sRGB curve, applies
 * a matrix and takes cube roots; the way back runs those steps in reverse. HSV and OKLab values
 * carry no alpha, so the blends and GradeInOKLab set it again after converting back. Nothing is
 * kept between calls.
 */
#include "lib/game/color_utils.h"

#include <algorithm>
#include <cmath>

namespace spectrel::utils {

using engine::Color;
using engine::Vector2;

std::array<float, 3> ColorUtils::RGBToHSV(Color c)
{
    float maxC = std::max({c.r, c.g, c.b});
    float minC = std::min({c.r, c.g, c.b});
    float diff = maxC - minC;
    float h = 0;
    if (diff > 0) {
        if (maxC == c.r)
            h = (c.g - c.b) / diff;
        else if (maxC == c.g)
            h = 2 + (c.b - c.r) / diff;
        else
            h = 4 + (c.r - c.g) / diff;
        h /= 6;
        // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.083, which becomes 0.917.
        if (h < 0) h += 1;
    }
    float s = maxC > 0 ? diff / maxC : 0;
    return {h, s, maxC};
}

Color ColorUtils::HSVToRGB(float h, float s, float v)
{
    if (s == 0) return {v, v, v, 1};
    h -= std::floor(h);
    float h6 = h * 6;
    int i = int(std::floor(h6));
    float f = h6 - float(i);
    float p = v * (1 - s);
    float q = v * (1 - s * f);
    float t = v * (1 - s * (1 - f));
    // A tiny negative hue can round up to exactly 1 in the wrap above, making i 6; the remainder
    // sends it back to the red sector.
    switch (i % 6) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
    }
}

Color ColorUtils::RotateHue(Color c, float angle)
{
    auto hsv = RGBToHSV(c);
    float h = hsv[0] + angle / 360.0f;
    h -= std::floor(h); // fractional part, brought into 0..1 for negative sums too
    return HSVToRGB(h, hsv[1], hsv[2]);
}

float ColorUtils::BiLerpValue(Vector2 pos, Vector4 v)
{
    float u = pos.x, w = pos.y;
    return (1 - u) * (1 - w) * v.x + u * (1 - w) * v.y + u * w * v.z + (1 - u) * w * v.w;
}

namespace {

struct Weights {
    float w1, w2, w3, w4;
};
// The weights add up to 1, apart from rounding: (0.25, 0.5) gives 0.375, 0.125, 0.375, 0.125. The
// third belongs to (0,1), unlike in BiLerpValue, where the third value sits at (1,1). Positions
// outside 0..1 are not clamped and extrapolate.
Weights CornerWeights(Vector2 pos)
{
    float u = pos.x, v = pos.y;
    return {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
}

} // namespace

Color ColorUtils::BiLerpRGB(Vector2 pos, Color c1, Color c2, Color c3, Color c4)
{
    Weights w = CornerWeights(pos);
    return c1 * w.w1 + c2 * w.w2 + c3 * w.w3 + c4 * w.w4;
}

Color ColorUtils::BiLerpHSV(Vector2 pos, Color c1, Color c2, Color c3, Color c4)
{
    Weights w = CornerWeights(pos);
    auto h1 = RGBToHSV(c1), h2 = RGBToHSV(c2), h3 = RGBToHSV(c3), h4 = RGBToHSV(c4);
    float hsv[3];
    for (int i = 0; i < 3; ++i) hsv[i] = h1[i] * w.w1 + h2[i] * w.w2 + h3[i] * w.w3 + h4[i] * w.w4;
    Color out = HSVToRGB(hsv[0], hsv[1], hsv[2]);
    out.a = c1.a * w.w1 + c2.a * w.w2 + c3.a * w.w3 + c4.a * w.w4;
    return out;
}

Color ColorUtils::BiLerpOKLab(Vector2 pos, Color c1, Color c2, Color c3, Color c4)
{
    Weights w = CornerWeights(pos);
    OKLabColor k1 = SRGBToOKLab(c1), k2 = SRGBToOKLab(c2), k3 = SRGBToOKLab(c3), k4 = SRGBToOKLab(c4);
    OKLabColor mix{k1.L * w.w1 + k2.L * w.w2 + k3.L * w.w3 + k4.L * w.w4,
                   k1.A * w.w1 + k2.A * w.w2 + k3.A * w.w3 + k4.A * w.w4,
                   k1.B * w.w1 + k2.B * w.w2 + k3.B * w.w3 + k4.B * w.w4};
    Color out = OKLabToSRGB(mix);
    out.a = c1.a * w.w1 + c2.a * w.w2 + c3.a * w.w3 + c4.a * w.w4;
    return out;
}

float ColorUtils::DistanceOKLab(Color a, Color b)
{
    OKLabColor x = SRGBToOKLab(a), y = SRGBToOKLab(b);
    float dl = x.L - y.L, da = x.A - y.A, db = x.B - y.B;
    return std::sqrt(dl * dl + da * da + db * db);
}

Color ColorUtils::GradeInOKLab(Color color, float warmCool, float chromaScale)
{
    Color out = OKLabToSRGB(GradeOKLab(SRGBToOKLab(color), warmCool, chromaScale));
    out.a = color.a;
    return out;
}

// Chroma is scaled before the shift is added, so a scale of 0 still leaves a tint. A warmCool of
// 0.5 adds 0.02 to A and 0.06 to B; -0.5 leaves A unshifted and takes 0.06 from B. Lightness never
// changes.
ColorUtils::OKLabColor ColorUtils::GradeOKLab(OKLabColor color, float warmCool, float chromaScale)
{
    // Warm pushes towards red and yellow; cool only towards blue.
    return {color.L, color.A * chromaScale + (warmCool > 0 ? 0.04f * warmCool : 0.0f),
            color.B * chromaScale + 0.12f * warmCool};
}

ColorUtils::OKLabColor ColorUtils::SRGBToOKLab(Color color)
{
    float r = SRGBChannelToLinear(color.r);
    float g = SRGBChannelToLinear(color.g);
    float b = SRGBChannelToLinear(color.b);
    float l = 0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b;
    float m = 0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b;
    float s = 0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b;
    float l_ = CubeRoot(l), m_ = CubeRoot(m), s_ = CubeRoot(s);
    return {0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
            1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
            0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_};
}

Color ColorUtils::OKLabToSRGB(OKLabColor c)
{
    float l_ = c.L + 0.3963377774f * c.A + 0.2158037573f * c.B;
    float m_ = c.L - 0.1055613458f * c.A - 0.0638541728f * c.B;
    float s_ = c.L - 0.0894841775f * c.A - 1.2914855480f * c.B;
    float l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    float r = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s;
    float g = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s;
    float b = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s;
    // A mix can fall outside the sRGB range, so negative light is raised to 0 before the curve and
    // the encoded value is clamped.
    auto encode = [](float x) { return engine::Mathf::Clamp01(LinearChannelToSRGB(std::max(x, 0.0f))); };
    return {encode(r), encode(g), encode(b), 1};
}

float ColorUtils::SRGBChannelToLinear(float value)
{
    float x = engine::Mathf::Clamp01(value);
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

float ColorUtils::LinearChannelToSRGB(float value)
{
    float x = value < 0 ? 0.0f : value;
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 0.41666666f) - 0.055f;
}

float ColorUtils::CubeRoot(float value)
{
    // std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken off
    // first and put back.
    return value >= 0 ? std::pow(value, 0.33333334f) : -std::pow(-value, 0.33333334f);
}

} // namespace spectrel::utils
