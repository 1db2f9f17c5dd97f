#pragma once
// Standard easing curves, looked up by enum or by name.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The eased fraction for a normalised time t in [0, 1] (t is clamped). Back and Elastic overshoot.
float Evaluate(Ease ease, float t);

// "OutQuad" -> Ease::OutQuad; none for an unknown name.
std::optional<Ease> EaseByName(std::string_view name);
const char* EaseName(Ease ease);

} // namespace engine
