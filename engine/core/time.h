#pragma once
// Frame timing. The main loop calls Advance once per frame; tests drive it by hand.

namespace engine {

class Time {
public:
    static inline float deltaTime = 0;            // scaled seconds of the last frame
    static inline float unscaledDeltaTime = 0;    // real seconds of the last frame
    static inline float smoothDeltaTime = 0;      // smoothed scaled frame duration
    static inline float time = 0;                 // scaled seconds since start
    static inline float unscaledTime = 0;         // real seconds since start
    static inline float realtimeSinceStartup = 0; // same clock as unscaledTime
    static inline float timeScale = 1;
    static inline int frameCount = 0;
    static inline float fixedStep = 0;            // when > 0 every frame lasts exactly this long (headless runs)
    static inline int targetFrameRate = 60;
    // The earliest unscaledTime some component asked to be stepped at (infinity: none). A still
    // window sleeps until then: whatever changes the picture later without a tween or a routine (a
    // countdown's next second) asks from every Update for its next change. The loop clears it
    // before each step it runs.
    static inline float wakeAt = 1e30f;
    static void WakeIn(float realSeconds);

    // Starts the next frame: `realSeconds` is the measured duration, replaced by fixedStep when one is set.
    static void Advance(float realSeconds);
    static void Reset();
};

} // namespace engine
