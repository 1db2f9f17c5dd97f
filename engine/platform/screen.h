#pragma once
// The screen as the game sees it: size, safe area and full-screen mode of the window (or headless target).
#include <optional>

#include "engine/core/math.h"

namespace engine {

struct Resolution {
    int width = 0;
    int height = 0;
};

class Screen {
public:
    // Pixels of the render target.
    static int width();
    static int height();
    // The area free of notches and bars, in pixels with the origin at the bottom-left. On the desktop it is
    // the whole window unless a custom one is set (tests and phone previews).
    static Rect safeArea();
    static void SetCustomSafeArea(Rect area);
    static void ClearCustomSafeArea();

    static bool fullScreen();
    // Switches the window between full screen (the desktop's mode) and windowed.
    static void SetFullScreen(bool value);
    // Windowed: resizes the window; full screen: switches to full screen at the desktop's size.
    // Headless: resizes the off-screen target.
    static void SetResolution(int width, int height, bool fullScreen);
    // The main display's native size; the target's size when there is no display.
    static Resolution currentResolution();

    // Settings store keys of the size the player last gave the window.
    static constexpr const char* WindowWidthKey = "WindowWidth";
    static constexpr const char* WindowHeightKey = "WindowHeight";
    // The size the player last gave the window (by resizing it, or the one it had before full screen);
    // none before the first window run.
    static std::optional<Resolution> rememberedWindowSize();
    // What leaving full screen comes back to: the remembered size, else the window's current size.
    static Resolution windowedResolution();
    // Stores the window's size when it changes while windowed (the game loop's resize events call it).
    static void RememberWindowSize();

    // Forgets the custom safe area and the headless full-screen flag (tests start from nothing).
    static void Reset();
};

} // namespace engine
