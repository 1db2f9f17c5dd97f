#pragma once
// Draws the frame: every active world renderer back to front by z for each camera, then the
// interface canvases in hierarchy order (canvases with a negative sorting order go behind the world). The target is a window or, headless, an off-screen surface.
#include <cstdint>
#include <string>

#include "engine/core/math.h"
#include "engine/render/screen_layer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class RendererComponent;
struct RenderBatch;

class Renderer {
public:
    // Headless target: a software renderer drawing on a width x height RGBA surface.
    static bool InitHeadless(int width, int height);
    // Window target: SDL's accelerated renderer (falls back to software) on an existing window.
    static bool InitWindow(SDL_Window* window);
    static void Shutdown();
    static bool IsReady();
    static bool IsHeadless();

    // Size of the target in pixels (the drawable size of a high-DPI window). Without a target it is
    // the size last set with SetScreenSize (540 x 960 at start), so layout code works in tests too.
    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height);
    // Re-reads the window's drawable size (after a resize).
    static void RefreshSize();
    // Headless: resizes the off-screen surface.
    static bool ResizeHeadless(int width, int height);

    // Draws one frame and presents it; false when nothing was drawn: the window (or the off-screen
    // surface) is left showing the last frame when this one would look the same.
    static bool DrawFrame();
    // The window's contents were lost or resized (expose, resize, restore): the next frame draws.
    static void RedrawNextFrame();
    // Frames drawn, and frames left undrawn because nothing on screen changed, since start.
    static uint64_t FramesDrawn();
    static uint64_t FramesUnchanged();
    // The latest scene submission; elements record it when they submit, so a dump can tell what shows.
    static uint64_t ScenePass();
    // Builds every batch of a frame without handing it to SDL (benchmarks measure submission alone).
    static void SubmitFrameOnly();

    // Headless (and window) screenshots: writes the last drawn frame as a PNG (a BMP for a .bmp path).
    // False, logged, on failure.
    static bool SaveScreenshot(const std::string& path);
    // Pixel of the last drawn frame; (x, y) in screen pixels with y from the bottom (as cameras and
    // input count it). Transparent black outside the target.
    static Color ReadPixel(int x, int y);
    // The same with y counted from the top row, as in the saved PNG.
    static Color ReadPixelTopDown(int x, int y);

    static SDL_Renderer* NativeRenderer();
    // Changes every time a target is created or destroyed (textures remake their GPU copies).
    static int Generation();

    // World renderers register themselves while active and enabled.
    static void Register(RendererComponent* r);
    static void Unregister(RendererComponent* r);
    static int RegisteredCount();
    // Where the screen layers come from (the interface installs its canvases); none draws none.
    static void SetScreenLayerSource(ScreenLayerSource source);
};

} // namespace engine
