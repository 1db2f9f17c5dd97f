#pragma once
// World-to-target transform used while submitting: a camera's view-projection folded with the
// viewport mapping into SDL's y-down pixel space.
#include <cmath>

#include "engine/core/math.h"

namespace engine {

class Camera;

struct TargetTransform {
    Matrix4x4 m;            // world (or local, once folded with a node matrix) to target pixels
    bool perspective = false;

    static TargetTransform ForCamera(const Camera& camera, int targetWidth, int targetHeight);
    TargetTransform Then(const Matrix4x4& localToWorld) const { return {m * localToWorld, perspective}; }
    // Target pixel of a point; false when it is behind a perspective camera.
    bool Apply(const Vector3& p, float& x, float& y) const
    {
        const float* a = m.m;
        x = a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12];
        y = a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13];
        if (perspective) {
            float w = a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15];
            if (w <= 1e-6f) return false;
            x /= w;
            y /= w;
        }
        // Broken geometry (NaN, infinities) is not drawn; far-off points are pulled in to a range the
        // rasteriser's fixed-point maths can hold.
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        x = Mathf::Clamp(x, -1e7f, 1e7f);
        y = Mathf::Clamp(y, -1e7f, 1e7f);
        return true;
    }
};

} // namespace engine
