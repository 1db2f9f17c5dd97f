/*
 * Keeps the frame clocks: Advance adds one frame's scaled and real seconds, WakeIn can only bring
 * the wake time closer, and Reset leaves fixedStep and targetFrameRate as set.
 */
#include "engine/core/time.h"

#include <algorithm>

namespace engine {

void Time::Advance(float realSeconds)
{
    // A measured stall of 2 s counts as 0.25 s; a fixed step is taken unclamped.
    float real = fixedStep > 0 ? fixedStep : std::clamp(realSeconds, 0.0f, 0.25f);
    unscaledDeltaTime = real;
    deltaTime = real * timeScale;
    smoothDeltaTime = frameCount == 0 ? deltaTime : smoothDeltaTime + (deltaTime - smoothDeltaTime) * 0.2f;
    time += deltaTime;
    unscaledTime += real;
    realtimeSinceStartup = unscaledTime;
    ++frameCount;
}

void Time::WakeIn(float realSeconds)
{
    wakeAt = std::min(wakeAt, unscaledTime + std::max(realSeconds, 0.0f));
}

void Time::Reset()
{
    deltaTime = unscaledDeltaTime = smoothDeltaTime = 0;
    time = unscaledTime = realtimeSinceStartup = 0;
    timeScale = 1;
    frameCount = 0;
    wakeAt = 1e30f;
}

} // namespace engine
