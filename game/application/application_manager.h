#pragma once
// Holds what the whole application shares (platform key, platform object, settings) and brings the
// game from start-up to its first screen: the staged loading sequence, display mode, focus and pause.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "game/settings/vantor_game_settings.h"
#include "lib/application/platform.h"
#include "lib/application/platform_key.h"

namespace engine {
struct AsyncOperation;
}

namespace spectrel::ui {
class BasicLoadingWidget;
}

namespace vantor::application {

class ApplicationManager : public engine::SingletonComponent<ApplicationManager> {
public:
    static constexpr const char* IsFullScreenKey = "IsFullScreen";

    std::unique_ptr<spectrel::application::IPlatform> Platform; // created by the "Platform" loading stage
    spectrel::application::PlatformKey PlatformKey = spectrel::application::PlatformKey::Unspecified;
    bool IsReady = false; // the loading sequence has finished
    int ArchivesOpenedLoading = 0; // engine::Archive::OpenedCount() when the first screen showed

    // The addresses the game links to, each from the settings store key of its name or else the
    // settings record's field; empty when neither gives a web address (http or https).
    enum class Link { PrivacyPolicyUrl, TosUrl, FaqUrl, TwitterUrl, FacebookUrl, InstagramUrl };
    static const char* LinkKey(Link link);
    static std::string LinkUrl(Link link);

    // Starts the menu scene loading; tests replace it. Empty: the scene manager's asynchronous load.
    std::function<std::shared_ptr<engine::AsyncOperation>(int buildIndex)> SceneLoader;

    // Sets PlatformKey and makes the library's settings choice follow it.
    void SetPlatformKey(spectrel::application::PlatformKey key);

    // The settings in use as the game's own type; none when absent or of another type.
    std::shared_ptr<settings::VantorGameSettings> GameSettings() const;

    // Platform key, content backend, log switch, banner, persistence, display mode, frame rate.
    void Init();
    void StartLoading(spectrel::ui::BasicLoadingWidget* loadingWidget);
    // The staged loading sequence, from the platform object to the first screen.
    engine::Routine WaitForThingsToLoad(spectrel::ui::BasicLoadingWidget* loadingWidget);
    engine::Routine LoadMusicAfterFirstScreen();
    // How long the loading screen waits for a page's CJK font.
    static constexpr float CjkFontWaitSeconds = 15;

    void ApplyDisplayMode();
    // Does nothing unless the settings allow full screen; remembers the choice under "IsFullScreen". Leaving full
    // screen comes back to the window size the player last had.
    void SetFullScreen(bool isFullScreen);
    static bool IsFullScreen();

    // analyticsId and eventName are accepted for the callers' sake and not used.
    void OpenURL(const std::string& url, const std::string& analyticsId, const std::string& eventName);
    void OpenPrivacyPolicy();
    void OpenTOS();

    engine::Routine ApplyAndroidImmersiveModeDelayed();
    static void ReapplySafeAreaIfAvailable();

    // The text of the built-in "Platform" resource; none when the build carries none.
    static std::optional<std::string> LoadPlatformResource();
    // Tests replace the resource; an empty function restores the built-in one.
    static void SetPlatformResourceSource(std::function<std::optional<std::string>()> source);

protected:
    void OnAwake() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;

private:
    void onUpdateDataFromCloud();
    std::function<void()> cloudUpdateListener; // made once, subscribed by the "Session" stage
    bool cloudListenerSubscribed = false;
};

} // namespace vantor::application
