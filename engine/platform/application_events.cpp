/*
 * Translates SDL window and application events into scene broadcasts and runs the shutdown steps
 * once. The focus and pause setters compare against the last known state, so a repeated event is
 * not broadcast again. Quit events only ask Platform to stop; the quit broadcast and the settings
 * save wait for NotifyQuit.
 */
#include "engine/platform/application_events.h"

#include <SDL.h>

#include "engine/app/game_loop.h"
#include "engine/platform/platform.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_manager.h"

namespace engine {

namespace {

bool quitAnnounced = false;
bool focused = true;
bool paused = false;

void SetFocus(bool value)
{
    if (value == focused) return;
    focused = value;
    SceneManager::BroadcastApplicationFocus(value);
}

void SetPause(bool value)
{
    if (value == paused) return;
    paused = value;
    SceneManager::BroadcastApplicationPause(value);
}

} // namespace

void ApplicationEvents::Install(GameLoop& loop)
{
    auto previous = loop.onSdlEvent;
    // Holds its own copy of the earlier handler, since this assignment replaces it. A second
    // Install would wrap the first and handle each event twice.
    loop.onSdlEvent = [previous](const SDL_Event& event) {
        if (previous) previous(event);
        HandleSdlEvent(event);
    };
}

void ApplicationEvents::HandleSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SetFocus(false); break;
        case SDL_WINDOWEVENT_MINIMIZED: SetPause(true); break;
        case SDL_WINDOWEVENT_RESTORED: SetPause(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: Screen::RememberWindowSize(); break;
        default: break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND: SetPause(true); break;
    case SDL_APP_DIDENTERFOREGROUND: SetPause(false); break;
    case SDL_QUIT:
    case SDL_APP_TERMINATING: Platform::Quit(); break;
    default: break;
    }
}

void ApplicationEvents::NotifyQuit()
{
    if (quitAnnounced) return;
    // Set before the broadcast, so a quit hook that calls back in does not start a second round.
    quitAnnounced = true;
    SceneManager::BroadcastApplicationQuit();
    // Comes after the broadcast so that settings changed in quit hooks are saved too.
    if (PlayerPrefs::HasUnsavedChanges()) PlayerPrefs::Save();
}

void ApplicationEvents::Reset()
{
    quitAnnounced = false;
    focused = true;
    paused = false;
}

} // namespace engine
