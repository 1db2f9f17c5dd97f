#pragma once
// Turns the window's focus, background and quit events into the scene's application hooks.
union SDL_Event;

namespace engine {

class GameLoop;

class ApplicationEvents {
public:
    // Sends the loop's SDL events through HandleSdlEvent (keeps any handler already installed).
    static void Install(GameLoop& loop);
    // Focus gained/lost -> BroadcastApplicationFocus; minimised/restored and background/foreground ->
    // BroadcastApplicationPause; a quit request -> Platform::Quit; a new window size -> remembered.
    static void HandleSdlEvent(const SDL_Event& event);
    // The application is ending: OnApplicationQuit for every component and the settings store
    // saved. Runs once; later calls do nothing.
    static void NotifyQuit();
    // Forgets that the quit was announced and the last focus/pause states (tests).
    static void Reset();
};

} // namespace engine
