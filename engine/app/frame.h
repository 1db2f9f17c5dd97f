#pragma once
// One frame of game logic, in the engine's fixed order. Drawing happens between the two calls.

namespace engine {

// Time, components' Start/Update, routines, tweens, LateUpdate.
void StepFrame(float realSeconds);
// End-of-frame routines, then deferred destroys and scene loads.
void FinishFrame();

} // namespace engine
