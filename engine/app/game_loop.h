#pragma once
// The main loop: SDL set-up, one frame at a time (input, logic, drawing), and shutdown.
//
//   engine::GameLoop loop;
//   if (!loop.Init({.headless = true, .width = 540, .height = 960, .fixedDt = 1.0f / 60})) return 1;
//   loop.RunFrame();                       // one frame
//   engine::Input::InjectMouseButton(...);  // applied at the start of the next frame
//   loop.Run(600);                         // up to 600 frames, or until RequestQuit / window closed
//   engine::Renderer::SaveScreenshot("out.png");
//   loop.Shutdown();                       // also done by the destructor
#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct GameLoopConfig {
    bool headless = false;
    int width = 540;             // window size (or surface size when headless), pixels
    int height = 960;
    float fixedDt = 0;           // > 0: every frame lasts exactly this long (headless default 1/60)
    std::string title;           // window title
    bool sizeGiven = false;      // the player asked for this size (--size): start-up display modes keep it
    bool vsync = true;           // window mode only
};

class GameLoop {
public:
    GameLoop() = default;
    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    // Starts SDL video and the render target. In window mode without a display it returns false
    // after logging one line that suggests --headless. Headless uses SDL's dummy video driver.
    bool Init(const GameLoopConfig& config);
    // Polls events into Input, applies them, dispatches interface pointers, runs one frame of
    // logic (StepFrame), draws, then FinishFrame. Returns false once quitting was asked for.
    bool RunFrame();
    // Runs frames until quit is asked or `maxFrames` frames ran (0 or less: no limit).
    // Returns the number of frames run, slept ones included.
    int Run(int maxFrames = 0);
    // A window whose last frame changed nothing, with no tween running, no input and nothing due,
    // is still: instead of stepping, it sleeps through up to `maxFrames` frames of the target rate
    // until an event arrives or something asked to go on (a timed wait, Time::WakeIn). Returns the
    // frames slept, each counted as run; 0 when a frame has to run (always headless).
    int SleepWhileStill(int maxFrames);
    // Frames a still window slept through since Init.
    int FramesSlept() const { return framesSlept; }
    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }
    void Shutdown();

    bool IsHeadless() const { return config.headless; }
    const GameLoopConfig& Config() const { return config; }
    SDL_Window* Window() const { return window; }
    int FramesRun() const { return frames; }

    // The loop that is running (nullptr before Init / after Shutdown); lets others ask it to quit.
    static GameLoop* Current();
    // Shrinks a window size, shape kept, until it and its title bar fit a display's usable area (the
    // display without its panels); a size that fits already is left as it is.
    static void FitWindowInside(int& width, int& height, int usableWidth, int usableHeight);

    // Called for every SDL event before the loop's own handling (application focus/pause/quit hooks).
    std::function<void(const SDL_Event&)> onSdlEvent;
    // Called at the start of every frame before input is applied (script drivers queue input here).
    std::function<void()> onFrameStart;
    // Called after every frame with its update (input, components, routines, tweens) and draw-submission
    // times in seconds, and the CPU time the update took on this thread (on a loaded machine the
    // wall time also counts the time other processes had the core).
    std::function<void(double updateSeconds, double drawSeconds, double updateCpuSeconds)> onFrameTimed;

private:
    int PollEvents();
    bool StepAndDraw();
    void UpdateMetrics();
    GameLoopConfig config;
    SDL_Window* window = nullptr;
    bool initialised = false;
    bool quitRequested = false;
    bool sdlStarted = false;
    int frames = 0;
    int framesSlept = 0;
    bool still = false; // the last frame changed nothing on screen and left no input behind
    uint64_t lastCounter = 0;
    float previousFixedStep = 0; // restored on shutdown
};

} // namespace engine
