#pragma once
// Picks what an arrow key moves to: the point ahead of `from` in `dir`, within about 60 degrees
// first (straight ahead beating a nearer one off to the side), failing that anything ahead.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// The index of the chosen point, or -1 when none lies ahead.
inline int NearestInDirection(Vector2 from, const std::vector<Vector2>& points, Vector2 dir)
{
    for (float cone : {1.8f, 1e9f}) {
        int best = -1;
        float bestScore = std::numeric_limits<float>::max();
        for (size_t i = 0; i < points.size(); ++i) {
            const Vector2 d = points[i] - from;
            const float along = d.x * dir.x + d.y * dir.y;
            const float across = std::fabs(d.x * dir.y - d.y * dir.x);
            if (along <= 1e-4f || across > along * cone) continue;
            const float score = along + 2 * across;
            if (score < bestScore) bestScore = score, best = int(i);
        }
        if (best >= 0) return best;
    }
    return -1;
}

} // namespace engine
