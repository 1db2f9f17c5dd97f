#include "engine/app/game_loop.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>

#include "engine/app/frame.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/browser.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"

namespace engine {

namespace {

double ThreadCpuSeconds()
{
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

namespace {
GameLoop* current = nullptr;
int fontsSeen = 0; // fonts fetched (in a browser) when text was last drawn
}

GameLoop* GameLoop::Current() { return current; }

GameLoop::~GameLoop() { Shutdown(); }

bool GameLoop::Init(const GameLoopConfig& cfg)
{
    Shutdown();
    config = cfg;
    config.width = config.width > 0 ? config.width : 540;
    config.height = config.height > 0 ? config.height : 960;
    quitRequested = false;
    frames = 0;
    framesSlept = 0;
    still = false;

    // Touches arrive as finger events only; SDL must not also fake mouse clicks from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Headless runs need no display at all; a window run uses whatever the system offers.
    if (config.headless)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (config.headless)
            Log::Error(std::string("GameLoop: SDL could not start: ") + SDL_GetError());
        else
            Log::Error(std::string("GameLoop: no display available (") + SDL_GetError() + "); run with --headless");
        return false;
    }
    sdlStarted = true;
    IMG_Init(IMG_INIT_PNG);

    previousFixedStep = Time::fixedStep;
    if (config.headless) {
        if (!Renderer::InitHeadless(config.width, config.height)) {
            Shutdown();
            return false;
        }
        Time::fixedStep = config.fixedDt > 0 ? config.fixedDt : 1.0f / 60;
    } else {
        // SDL falls back to its off-screen driver when there is no display: a window nobody sees.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
        if (SDL_GetNumVideoDisplays() < 1 || (invisible && !(asked && SDL_strcmp(asked, driver) == 0))) {
            Log::Error("GameLoop: no display available; run with --headless");
            Shutdown();
            return false;
        }
        // The first window, or one remembered from a larger display, fits the display's usable area
        // (a 540 x 960 window on a 768-pixel laptop would put its top above the screen); --size is
        // taken as given.
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = config.width, h = config.height;
        SDL_Rect usable{};
        if (!config.sizeGiven && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            FitWindowInside(w, h, usable.w, usable.h);
            x = usable.x + (usable.w - w) / 2;
            y = usable.y + std::max(0, (usable.h - h) / 2);
        }
        window = SDL_CreateWindow(config.title.c_str(), x, y, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
        if (!window) {
            Log::Error(std::string("GameLoop: no display available (") + SDL_GetError() + "); run with --headless");
            Shutdown();
            return false;
        }
        if (!config.vsync) SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        if (!Renderer::InitWindow(window)) {
            Shutdown();
            return false;
        }
        Time::fixedStep = config.fixedDt > 0 ? config.fixedDt : 0;
    }
    UpdateMetrics();
    initialised = true;
    current = this;
    lastCounter = SDL_GetPerformanceCounter();
    return true;
}

void GameLoop::FitWindowInside(int& width, int& height, int usableWidth, int usableHeight)
{
    // Room for the title bar and a little air: a window flush with the panels looks cramped.
    constexpr int frame = 64;
    const int roomW = usableWidth - frame / 2, roomH = usableHeight - frame;
    if (width <= 0 || height <= 0 || roomW <= 0 || roomH <= 0) return;
    if (width <= roomW && height <= roomH) return;
    const double scale = std::min(double(roomW) / width, double(roomH) / height);
    width = std::max(1, int(width * scale));
    height = std::max(1, int(height * scale));
}

void GameLoop::UpdateMetrics()
{
    if (window) {
        Renderer::RefreshSize();
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        Input::SetWindowMetrics(ww, wh, Renderer::ScreenWidth(), Renderer::ScreenHeight());
    } else {
        Input::SetWindowMetrics(Renderer::ScreenWidth(), Renderer::ScreenHeight(), Renderer::ScreenWidth(),
                                Renderer::ScreenHeight());
    }
}

int GameLoop::PollEvents()
{
    SDL_Event e;
    int count = 0;
    while (SDL_PollEvent(&e)) {
        ++count;
        if (onSdlEvent) onSdlEvent(e);
        if (e.type == SDL_QUIT) RequestQuit();
        if (e.type == SDL_WINDOWEVENT) Renderer::RedrawNextFrame(); // exposed, resized, restored: draw again
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
            UpdateMetrics();
        Input::HandleSdlEvent(e);
    }
    return count;
}

bool GameLoop::RunFrame()
{
    if (!initialised || quitRequested) return false;
    if (SleepWhileStill(1) > 0) return !quitRequested;
    return StepAndDraw();
}

bool GameLoop::StepAndDraw()
{
    // Text drawn before a fetched font arrived is drawn again with it.
    if (fontsSeen != browser::FontsArrived()) {
        fontsSeen = browser::FontsArrived();
        Renderer::RedrawNextFrame();
    }
    if (onFrameStart) onFrameStart();
    const uint64_t revision = Node::Revision();
    const int events = PollEvents();
    Input::BeginFrame();
    EventSystem::Process();

    const double cpuStart = onFrameTimed ? ThreadCpuSeconds() : 0;
    uint64_t now = SDL_GetPerformanceCounter();
    float dt = float(double(now - lastCounter) / double(SDL_GetPerformanceFrequency()));
    lastCounter = now;
    if (frames == 0 || dt <= 0) dt = 1.0f / 60;
    dt = std::min(dt, 0.25f); // a stall (debugger, dragged window) must not fling time forward
    Time::wakeAt = 1e30f;     // asked again by whoever still needs it
    StepFrame(dt);
    AudioDevice::Advance(Time::unscaledDeltaTime); // this frame's share of sound, in step with its clock
    const uint64_t drawStart = SDL_GetPerformanceCounter();
    const double cpuDrawStart = onFrameTimed ? ThreadCpuSeconds() : 0;
    const bool drawn = Renderer::DrawFrame();
    const double cpuDrawEnd = onFrameTimed ? ThreadCpuSeconds() : 0;
    const uint64_t drawEnd = SDL_GetPerformanceCounter();
    FinishFrame();
    ++frames;
    // Nothing on screen moved, no setter reported a change (a node can move out of sight and back)
    // and no input is left to apply: until something is due, the next frames would be the same.
    still = window && Time::fixedStep <= 0 && !drawn && events == 0 && Node::Revision() == revision &&
            Input::IsStill();
    if (onFrameTimed) {
        const double frequency = double(SDL_GetPerformanceFrequency());
        const double update = double(drawStart - now) + double(SDL_GetPerformanceCounter() - drawEnd);
        const double updateCpu = (cpuDrawStart - cpuStart) + (ThreadCpuSeconds() - cpuDrawEnd);
        onFrameTimed(update / frequency, double(drawEnd - drawStart) / frequency, updateCpu);
    }

    // Without vsync, a window keeps to the target frame rate (a page is paced by the browser: waiting would block it).
    if (window && Time::targetFrameRate > 0 && !browser::InBrowser) {
        double frameSeconds = double(SDL_GetPerformanceCounter() - now) / double(SDL_GetPerformanceFrequency());
        double budget = 1.0 / Time::targetFrameRate;
        if (frameSeconds < budget - 0.001) SDL_Delay(Uint32((budget - frameSeconds) * 1000.0));
    }
    return !quitRequested;
}

int GameLoop::SleepWhileStill(int maxFrames)
{
    if (!still || !initialised || quitRequested || maxFrames <= 0 || Time::targetFrameRate <= 0) return 0;
    still = false; // until a slept stretch proves otherwise
    if (!Input::IsStill() || TweenManager::AnyPlaying() || fontsSeen != browser::FontsArrived()) return 0;
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return 0;
    const double frequency = double(SDL_GetPerformanceFrequency());
    const double step = 1.0 / Time::targetFrameRate;
    const double due = double(std::min(Time::wakeAt, RoutineScheduler::NextDue())) - double(Time::unscaledTime);
    // Frames from the last one run until the one where something is due (that one runs).
    double limit = std::min(double(maxFrames), std::floor(due / step + 1e-6));
    // An open sound device is fed a little at a time: its queue holds a fraction of a second.
    if (AudioDevice::IsOpen()) limit = std::min(limit, 2.0);
    // A page is paced by the browser, which waiting would block: one frame at a time, unwaited.
    if (browser::InBrowser) limit = std::min(limit, 1.0);
    if (limit < 1) return 0;
    const uint64_t start = lastCounter;
    const double until = double(start) + limit * step * frequency;
    bool woken = false;
    while (!browser::InBrowser) {
        const double left = (until - double(SDL_GetPerformanceCounter())) / frequency;
        if (left <= 0) break;
        if (SDL_WaitEventTimeout(nullptr, int(std::clamp(std::ceil(left * 1000), 1.0, 1000.0)))) {
            woken = true;
            break;
        }
    }
    // Whole frames passed; an event in the middle of one starts the next frame at once.
    const double passed = (double(SDL_GetPerformanceCounter()) - double(start)) / frequency;
    const int slept = int(std::min(limit, std::floor(passed / step + 1e-6)));
    if (slept <= 0) return 0;
    lastCounter = start + uint64_t(slept * step * frequency);
    // The clocks count every slept frame, so timed waits and timeouts keep to real time.
    for (int i = 0; i < slept; ++i) Time::Advance(float(step));
    AudioSource::AdvanceClocks(slept * step);
    AudioDevice::Advance(slept * step);
    frames += slept;
    framesSlept += slept;
    still = !woken;
    return slept;
}

int GameLoop::Run(int maxFrames)
{
    if (!initialised) return 0;
    int ran = 0;
    while (!quitRequested && (maxFrames <= 0 || ran < maxFrames)) {
        const int slept = SleepWhileStill(maxFrames <= 0 ? INT_MAX : maxFrames - ran);
        if (slept > 0) {
            ran += slept;
            continue;
        }
        StepAndDraw();
        ++ran;
    }
    return ran;
}

void GameLoop::Shutdown()
{
    if (current == this) current = nullptr;
    if (initialised) Time::fixedStep = previousFixedStep;
    Renderer::Shutdown();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (sdlStarted) {
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    }
    sdlStarted = false;
    initialised = false;
}

} // namespace engine
