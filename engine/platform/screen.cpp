/*
 * Answers size and mode questions from the browser, from the SDL window behind the renderer or,
 * with no window, from the renderer's target size and a stored flag. The custom safe area and that
 * flag are file-level state shared by the whole program until Reset clears them. A windowed size
 * travels through RememberWindowSize into the settings store and comes back through
 * rememberedWindowSize, which windowedResolution tries before asking the window itself.
 */
#include "engine/platform/screen.h"

#include <SDL.h>

#include <optional>

#include "engine/core/browser.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

std::optional<Rect> customSafeArea;
bool headlessFullScreen = false;

// Null without a renderer or in headless mode, which callers take as the sign to use the headless
// state. The window is looked up on each call, so no stale pointer is kept.
SDL_Window* Window()
{
    SDL_Renderer* renderer = Renderer::NativeRenderer();
    return renderer && !Renderer::IsHeadless() ? SDL_RenderGetWindow(renderer) : nullptr;
}

} // namespace

int Screen::width()
{
    return Renderer::ScreenWidth();
}

int Screen::height()
{
    return Renderer::ScreenHeight();
}

Rect Screen::safeArea()
{
    if (customSafeArea) return *customSafeArea;
    return Rect(0, 0, float(width()), float(height()));
}

void Screen::SetCustomSafeArea(Rect area)
{
    customSafeArea = area;
}

void Screen::ClearCustomSafeArea()
{
    customSafeArea.reset();
}

bool Screen::fullScreen()
{
    if (browser::InBrowser) return browser::IsFullScreen();
    if (SDL_Window* window = Window())
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    return headlessFullScreen;
}

void Screen::SetFullScreen(bool value)
{
    if (browser::InBrowser && Window()) {
        browser::SetFullScreen(value);
        return;
    }
    SDL_Window* window = Window();
    if (!window) {
        headlessFullScreen = value;
        return;
    }
    // The desktop flavour of full screen keeps the display's own mode, so a size given to
    // SetResolution has no effect there.
    if (SDL_SetWindowFullscreen(window, value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("Screen.SetFullScreen: ") + SDL_GetError());
    Renderer::RefreshSize();
}

void Screen::SetResolution(int width, int height, bool fullScreen)
{
    if (width <= 0 || height <= 0) {
        Log::Warning("Screen.SetResolution: ignoring " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    SDL_Window* window = Window();
    if (!window) {
        headlessFullScreen = fullScreen;
        if (Renderer::IsReady()) Renderer::ResizeHeadless(width, height);
        else Renderer::SetScreenSize(width, height);
        // No window sends a resize event here, so the input layer is told directly.
        Input::SetWindowMetrics(Screen::width(), Screen::height(), Screen::width(), Screen::height());
        return;
    }
    // Full screen is left first because SDL sizes a full-screen window to its display mode, not to
    // the size set here.
    if (!fullScreen) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, width, height);
    }
    SetFullScreen(fullScreen);
}

Resolution Screen::currentResolution()
{
    SDL_DisplayMode mode;
    // The desktop mode can only be asked for once SDL's video part is running; otherwise the
    // render target's size stands in.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0)
        return {mode.w, mode.h};
    return {width(), height()};
}

std::optional<Resolution> Screen::rememberedWindowSize()
{
    // A key never stored reads as 0 and so counts as nothing remembered.
    const int w = PlayerPrefs::GetInt(WindowWidthKey, 0), h = PlayerPrefs::GetInt(WindowHeightKey, 0);
    // A hand-edited or damaged store must not open a window nobody can see or the system refuses.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return std::nullopt;
    return Resolution{w, h};
}

Resolution Screen::windowedResolution()
{
    if (auto remembered = rememberedWindowSize()) return *remembered;
    if (SDL_Window* window = Window()) {
        Resolution r;
        SDL_GetWindowSize(window, &r.width, &r.height);
        return r;
    }
    return {width(), height()};
}

void Screen::RememberWindowSize()
{
    SDL_Window* window = Window();
    // A full-screen or minimised size is not one to come back to: a stored 1280 x 720 survives a
    // spell at 1920 x 1080.
    if (!window || (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) != 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w < 1 || h < 1) return;
    PlayerPrefs::SetInt(WindowWidthKey, w);
    PlayerPrefs::SetInt(WindowHeightKey, h);
}

void Screen::Reset()
{
    customSafeArea.reset();
    headlessFullScreen = false;
}

} // namespace engine
