/*
 * Feeds SDL window and application events to ApplicationEvents and checks which lifecycle
 * callbacks reach a component in the scene. A probe records each callback as a word, so order and
 * repeats can be compared in one go. Quitting takes two steps: the SDL event only raises a request
 * on Platform, and NotifyQuit then informs components and saves the preferences. These are kept in
 * a temporary folder, so the data path must be set before they are used.
 */
#include "engine/platform/application_events.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/player_prefs.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"

namespace engine {
namespace {

class LifecycleProbe : public Component {
public:
    std::vector<std::string> seen;

protected:
    void OnApplicationFocus(bool focused) override { seen.push_back(focused ? "focus" : "blur"); }
    void OnApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { seen.push_back("quit"); }
};

SDL_Event WindowEvent(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event Plain(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST(ApplicationEventsTest, WindowEventsReachComponentsOncePerChange)
{
    Log::SetEchoToStderr(false);
    SceneManager::Reset();
    ApplicationEvents::Reset();
    Platform::Reset();
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("vantor-appevents-" + std::to_string(getpid()));
    Platform::SetPersistentDataPath(dir.string());
    PlayerPrefs::Reload();
    auto* probe = Node::Create("Probe")->AddComponent<LifecycleProbe>();
    SceneManager::Update(); // wakes it

    // Seven events give four callbacks. The second focus loss changes nothing, entering the
    // background finds the application already paused by the minimize, and a moved window has no
    // callback.
    for (const SDL_Event& e : {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                               WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
                               Plain(SDL_APP_WILLENTERBACKGROUND), WindowEvent(SDL_WINDOWEVENT_RESTORED),
                               WindowEvent(SDL_WINDOWEVENT_MOVED)})
        ApplicationEvents::HandleSdlEvent(e);
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"blur", "focus", "pause", "resume"}));

    // Closing the window asks the loop to stop; the quit itself is announced once, and unsaved settings written.
    EXPECT_FALSE(Platform::QuitRequested());
    ApplicationEvents::HandleSdlEvent(Plain(SDL_QUIT));
    EXPECT_TRUE(Platform::QuitRequested());
    // Leaves an unsaved change, so that NotifyQuit has something to write.
    PlayerPrefs::SetInt("IsFullScreen", 1);
    ApplicationEvents::NotifyQuit();
    ApplicationEvents::NotifyQuit();
    EXPECT_EQ(probe->seen.back(), "quit");
    EXPECT_EQ(std::count(probe->seen.begin(), probe->seen.end(), "quit"), 1);
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    EXPECT_TRUE(std::filesystem::exists(dir / PlayerPrefs::FileName));

    SceneManager::Reset();
    ApplicationEvents::Reset();
    PlayerPrefs::Reload();
    Platform::Reset();
    std::filesystem::remove_all(dir);
    Log::SetEchoToStderr(true);
}

} // namespace
} // namespace engine
