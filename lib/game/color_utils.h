#pragma once
// Colour-space conversions and interpolation used to colour boards.
#include <array>

#include "engine/core/math.h"

namespace spectrel::utils {

// Four floats, as BiLerpValue takes its corner values.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

class ColorUtils {
public:
    struct OKLabColor {
        float L = 0, A = 0, B = 0;
        bool operator==(const OKLabColor&) const = default;
    };

    // Hue, saturation, value, each 0..1.
    static std::array<float, 3> RGBToHSV(engine::Color c);
    // Back to RGB without clamping (values above 1 stay); the hue wraps round the circle.
    static engine::Color HSVToRGB(float h, float s, float v);
    // Alpha becomes 1.
    static engine::Color RotateHue(engine::Color c, float angle);

    // The four values at (0,0), (1,0), (1,1), (0,1), in that order.
    static float BiLerpValue(engine::Vector2 pos, Vector4 v);
    // c1..c4 at (0,0), (1,0), (0,1), (1,1).
    static engine::Color BiLerpRGB(engine::Vector2 pos, engine::Color c1, engine::Color c2, engine::Color c3,
                                   engine::Color c4);
    static engine::Color BiLerpHSV(engine::Vector2 pos, engine::Color c1, engine::Color c2, engine::Color c3,
                                   engine::Color c4);
    static engine::Color BiLerpOKLab(engine::Vector2 pos, engine::Color c1, engine::Color c2, engine::Color c3,
                                     engine::Color c4);

    static float DistanceOKLab(engine::Color a, engine::Color b);
    static engine::Color GradeInOKLab(engine::Color color, float warmCool, float chromaScale);
    static OKLabColor GradeOKLab(OKLabColor color, float warmCool, float chromaScale);

    static OKLabColor SRGBToOKLab(engine::Color color);
    // Clamped to 0..1, alpha 1.
    static engine::Color OKLabToSRGB(OKLabColor color);

    static float SRGBChannelToLinear(float value);
    static float LinearChannelToSRGB(float value);
    static float CubeRoot(float value);
};

} // namespace spectrel::utils
