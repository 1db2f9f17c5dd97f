#pragma once
// Names of the tutorial's hand pictures in the content's "TutorialAtlas", shared by the generator
// that paints them and the game screen that shows them.
#include <string>

namespace vantor::data {

inline constexpr const char* TutorialAtlasName = "TutorialAtlas";
inline constexpr const char* HandOneFinger = "hand-one-finger";
inline constexpr const char* HandZoomIn = "hand-zoom-in";   // thumb and finger closed, about to spread
inline constexpr const char* HandZoomOut = "hand-zoom-out"; // open, about to close
inline constexpr const char* HandTwoFingerDrag = "hand-two-finger-drag";
inline constexpr const char* MouseWithWheel = "mouse-wheel"; // the pinch tutorial for a mouse player
constexpr int HandPinchFrames = 6; // "hand-pinch-0" (closed) .. "hand-pinch-5" (open)
inline std::string HandPinchFrame(int i) { return "hand-pinch-" + std::to_string(i); }

} // namespace vantor::data
