/*
 * Brings the game from an empty bootstrap scene to its first screen and looks after what the whole
 * application shares. Init picks the platform key, turns the log on or off by the settings and
 * applies the display mode; StartLoading then runs WaitForThingsToLoad, a coroutine that walks
 * seven stages (0 to 6) and ends by launching the screens. Managers are looked up through their
 * Instance functions, mostly again after a wait, because they may change while the routine is
 * suspended. A stage whose manager is absent logs an error and the sequence goes on. The rest
 * handles full screen, web links and the return from focus loss or pause.
 */
#include "game/application/application_manager.h"

#include <ctime>

#include "engine/app/game_loop.h"
#include "engine/content/archive.h"
#include "engine/core/browser.h"
#include "engine/core/log.h"
#include "engine/core/project_version.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/screen.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "game/data/data_manager.h"
#include "game/menu/title/title_animation.h"
#include "game/session/session_manager.h"
#include "game/settings/vantor_game_settings.h"
#include "lib/application/android_immersive_mode_utility.h"
#include "lib/application/content_manager.h"
#include "lib/application/safe_area.h"
#include "lib/audio/audio_manager.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/privacy/analytics_event_base.h"
#include "lib/privacy/att_manager.h"
#include "lib/privacy/consent_initializer.h"
#include "lib/save/cloud_save_manager.h"
#include "lib/scores/average_scores_manager.h"
#include "lib/settings/game_config.h"
#include "lib/ui/basic_loading_widget.h"
#include "lib/ui/screen_manager.h"

// The text of the built-in "Platform" resource; a build for another platform defines its own.
#ifndef VANTOR_PLATFORM_TEXT
#define VANTOR_PLATFORM_TEXT "Windows"
#endif

namespace vantor::application {

using Key = spectrel::application::PlatformKey;

namespace {
// Holds the replacement set by SetPlatformResourceSource. An empty function is the normal state
// and means the built-in text is used.
std::function<std::optional<std::string>()>& PlatformResourceSource()
{
    static std::function<std::optional<std::string>()> source;
    return source;
}

// A constexpr function rather than an #if at the place of use: ApplyDisplayMode branches on it
// with if constexpr, and as that is no template, both branches must still compile on every
// platform.
constexpr bool IsAndroid()
{
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

std::string LocalTimeText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The format gives 8 characters, such as 09:05:07, plus the terminating zero: 9 of the 16
    // bytes.
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// Only logs; it neither throws nor stops the caller, so loading carries on without the stage that
// needed the manager.
void Missing(const std::string& what) { engine::Log::Error("ApplicationManager: no " + what + " instance; its stage is skipped"); }
} // namespace

// The key passed on here is still Unspecified unless someone set it earlier; Init replaces it once
// the platform text has been read.
void ApplicationManager::OnAwake()
{
    settings::VantorGameSettings::InstallAsDefault();
    spectrel::application::SetActivePlatformKey(PlatformKey);
}

// The key is held twice, in this object and in the library. Change it through this method, since
// writing PlatformKey directly would leave the library choosing settings by the old key.
void ApplicationManager::SetPlatformKey(Key key)
{
    PlatformKey = key;
    spectrel::application::SetActivePlatformKey(key);
}

// Each caller brings its own fallback for null: the log stays off, full screen is refused, the
// consent geography is 0 and analytics count as on.
std::shared_ptr<settings::VantorGameSettings> ApplicationManager::GameSettings() const
{
    auto* config = spectrel::settings::GameConfigManager::Instance();
    if (config == nullptr) return nullptr;
    return std::dynamic_pointer_cast<settings::VantorGameSettings>(config->GameSettings());
}

// A replacement source has the last word: if it returns nothing, the built-in text is not tried
// and Init falls back to the Unspecified key.
std::optional<std::string> ApplicationManager::LoadPlatformResource()
{
    if (PlatformResourceSource()) return PlatformResourceSource()();
    return std::string(VANTOR_PLATFORM_TEXT);
}

void ApplicationManager::SetPlatformResourceSource(std::function<std::optional<std::string>()> source)
{
    PlatformResourceSource() = std::move(source);
}

void ApplicationManager::Init()
{
    // The key has to be settled before GameSettings() is read below, because the library's choice
    // of settings follows it.
    const std::optional<std::string> platformText = LoadPlatformResource();
    SetPlatformKey(platformText ? spectrel::application::PlatformKeyFromString(*platformText) : Key::Unspecified);

    if (auto* content = spectrel::application::ContentManager::Instance())
        content->Init();
    else
        Missing("ContentManager");

    // Without settings the defaults hold, and those keep the log off.
    auto gameSettings = GameSettings();
    // Set before the banner, so that the banner lines already obey the switch.
    engine::Log::SetEnabled(gameSettings ? gameSettings->LogEnabled : false);

    engine::Log::Info("---Spectrel---");
    engine::Log::Info("Started at " + LocalTimeText());
    engine::Log::Info(std::string("Vantor ") + engine::ProjectVersion);

    // The loading routine runs on this component across a scene load, so its node must outlive the
    // scene it was made in.
    if (node() != nullptr) engine::SceneManager::DontDestroyOnLoad(node());
    ApplyDisplayMode();
    engine::Time::targetFrameRate = 60;
}

// A null widget is allowed: the sequence then reports its stages to the log instead.
void ApplicationManager::StartLoading(spectrel::ui::BasicLoadingWidget* loadingWidget)
{
    StartRoutine(WaitForThingsToLoad(loadingWidget));
}

engine::Routine ApplicationManager::WaitForThingsToLoad(spectrel::ui::BasicLoadingWidget* loadingWidget)
{
    // The widget is persistent, but a test or a debug tool may take it away mid-sequence.
    std::weak_ptr<void> widgetAlive = loadingWidget ? loadingWidget->Lifetime() : std::weak_ptr<void>();
    // Gives null both for a widget that has gone and for one never passed, as a default-made
    // weak_ptr counts as expired. Call it again after each co_await rather than keeping its
    // result.
    auto widget = [loadingWidget, widgetAlive]() -> spectrel::ui::BasicLoadingWidget* {
        return widgetAlive.expired() ? nullptr : loadingWidget;
    };
    // Capturing the other lambda by reference holds across suspensions, because both live in the
    // coroutine's frame.
    auto advance = [&widget](int stage, const std::string& name) {
        if (auto* w = widget())
            w->Advance(stage, name);
        else
            engine::Log::Info("Loading stage (" + std::to_string(stage) + ") " + name);
    };
    // This is the function, not its result: each sessions() call below asks anew, so no pointer is
    // carried over a wait.
    auto* sessions = session::SessionManager::Instance;

    advance(0, "Platform");
    // Uses the key chosen by Init, so Init must have run. The member owns the platform object and
    // keeps it alive through the wait below and after the routine has ended.
    Platform = spectrel::application::CreatePlatform(PlatformKey, *spectrel::settings::GameConfigManager::CurrentOrDefault());
    Platform->Init();
    co_await Platform->WaitForReady();

    advance(1, "Session");
    if (auto* manager = sessions()) {
        manager->Init();
        co_await manager->WaitUntilReady();
    } else {
        Missing("SessionManager");
    }

    if (auto* cloud = spectrel::save::CloudSaveManager::Instance()) {
        // The listener is made once and subscribed once, each with its own guard, so a second run
        // of the sequence does not make one cloud update call the handler twice.
        if (!cloudUpdateListener) {
            // The event may outlive this object. The listener checks this token before it touches
            // the object, and does nothing once the token has expired.
            std::weak_ptr<void> alive = Lifetime();
            cloudUpdateListener = [this, alive] {
                if (!alive.expired()) onUpdateDataFromCloud();
            };
        }
        if (!cloudListenerSubscribed) {
            // The subscription captures a copy, not the member: a reference to cloudUpdateListener
            // would dangle once this object is gone.
            std::function<void()> listener = cloudUpdateListener;
            cloud->OnUpdateDataFromCloud.Add([listener] { listener(); });
            cloudListenerSubscribed = true;
        }
    } else {
        Missing("CloudSaveManager");
    }
    if (auto* manager = sessions()) co_await manager->WaitUntilReady();

    advance(2, "Localisation");
    if (auto* localisation = spectrel::localisation::LocalisationManager::Instance()) {
        co_await localisation->Init();
        // On a page the CJK font is not packed: it comes now, while the rest loads.
        using spectrel::localisation::CountryCode;
        const CountryCode code = localisation->CountryCode;
        if (code == CountryCode::jaJP || code == CountryCode::koKR || code == CountryCode::zhCN || code == CountryCode::zhHK)
            engine::browser::FetchCjkFont();
    } else {
        Missing("LocalisationManager");
    }

    advance(3, "Data");
    if (auto* data = data::DataManager::Instance())
        co_await data->WaitUntilReady();
    else
        Missing("DataManager");
    // Placed after the waits for both the session and the data, so that the saved states are
    // judged with the two in place.
    if (auto* manager = sessions()) co_await manager->JudgeSavedStates();

    advance(4, "Scene");
    // The widget must survive the scene change, as it still shows the stages that follow.
    if (auto* w = widget()) engine::SceneManager::DontDestroyOnLoad(w->node());
    // A test's SceneLoader may return null; the loop below takes that as already loaded and goes
    // straight on.
    std::shared_ptr<engine::AsyncOperation> sceneLoad =
        SceneLoader ? SceneLoader(1) : engine::SceneManager::LoadSceneAsync(1);
    while (sceneLoad && !sceneLoad->isDone) co_await engine::Wait::NextFrame();

    if (auto* scores = spectrel::scores::AverageScoresManager::Instance()) {
        // The average scores start from the player's own level scores, or from an empty set when
        // there is no session manager.
        if (auto* manager = sessions())
            scores->Init(manager->LoadLevelScores());
        else
            scores->Init({});
    } else {
        Missing("AverageScoresManager");
    }
    // Has to follow the scene load, since BuildMenuScene is what adds the SafeArea component.
    if (auto* safeArea = spectrel::application::SafeArea::Instance())
        safeArea->SetSafeAreaForUI();
    else
        Missing("SafeArea");
    advance(5, "Audio");
    auto* audio = spectrel::audio::AudioManager::Instance();
    if (audio != nullptr)
        co_await audio->LoadAssets();
    else
        Missing("AudioManager");

    co_await menu::TitleAnimation::ReadAhead(); // the title's first frames then only build its boards
    // Asked for again because two waits have passed since the first lookup, and the old pointer
    // may no longer be valid.
    audio = spectrel::audio::AudioManager::Instance();
    if (audio != nullptr) {
        auto* manager = sessions();
        audio->ApplySessionParameters(manager ? manager->PlayerSession.get() : nullptr, false);
    }
    advance(6, "Monetization");
    auto gameSettings = GameSettings();
    // The order matters: the consent step and then the ATT step are awaited before analytics are
    // initialised, so analytics do not start ahead of the player's answers.
    co_await spectrel::privacy::ConsentInitializer::Run(gameSettings ? gameSettings->ConsentDebugGeography : 0,
                                                        gameSettings ? gameSettings->ConsentDebugDeviceIds()
                                                                     : std::vector<std::string>{});
    co_await spectrel::privacy::AttManager::Run();
    spectrel::privacy::AnalyticsEventBase::Instance().Init(gameSettings ? gameSettings->UseAnalytics : true);
    // The dots stay until the CJK font has come, for a while: past that the texts are drawn with what
    // the page has, and again once it comes.
    for (float waited = 0; engine::browser::CjkFontPending() && waited < CjkFontWaitSeconds; waited += 0.1f)
        co_await engine::Wait::RealSeconds(0.1f);
    // Reached whether or not the font has come: with steps of 0.1 s and a limit of 15 s, the loop
    // above gives up after about 150 checks.
    if (auto* w = widget()) co_await w->Finish();

    // Looked up once more, since the widget may have gone during Finish. It is hidden before
    // Launch so that it does not cover the first screen.
    if (auto* w = widget()) w->node()->SetActive(false);
    if (auto* manager = sessions()) manager->Save(true);
    auto* screens = spectrel::ui::ScreenManager::Instance();
    if (screens != nullptr)
        screens->Init();
    else
        Missing("ScreenManager");
    // Both values are set ahead of Launch: screens find IsReady true from their first moment, and
    // the archive count leaves out whatever the first screen opens itself.
    IsReady = true;
    ArchivesOpenedLoading = engine::Archive::OpenedCount();
    if constexpr (engine::browser::InBrowser)
        if (auto* audio = spectrel::audio::AudioManager::Instance()) audio->MusicComesLater();
    if (screens != nullptr) screens->Launch();
    // Started as a routine of its own and not awaited, so loading ends here while the music is
    // still on its way.
    if constexpr (engine::browser::InBrowser) StartRoutine(LoadMusicAfterFirstScreen());
}

// Runs only in a browser build, where the audio manager has been told that music comes later. With
// an audio manager present, that mark is taken back on both outcomes: at once when the fetch
// failed, or after LoadMusic when it succeeded.
engine::Routine ApplicationManager::LoadMusicAfterFirstScreen()
{
    // The page's first download holds the effects; its music comes once the first screen is drawn.
    co_await engine::Wait::NextFrame();
    co_await engine::Wait::NextFrame();
    engine::browser::FetchMusic();
    while (engine::browser::MusicPending()) co_await engine::Wait::RealSeconds(0.25f);
    // Taken after the polling loop, which may have lasted many frames; for the same reason it is
    // looked up again after LoadMusic.
    auto* audio = spectrel::audio::AudioManager::Instance();
    if (!engine::browser::MusicArrived()) { // the page said why; the game plays on without music
        if (audio) audio->MusicComesLater(false);
        co_return;
    }
    engine::Log::Info("ApplicationManager: the music has come");
    if (!audio) co_return;
    co_await audio->LoadMusic("music");
    if (auto* loaded = spectrel::audio::AudioManager::Instance()) loaded->MusicComesLater(false);
}

// Reloads the session and then saves it. The callback is empty because nothing here uses the
// loaded file. With no session manager the notice is dropped; with no SaveSystem only the reload
// is left out.
void ApplicationManager::onUpdateDataFromCloud()
{
    engine::Log::Info("Callback from CloudSaveManager.Instance.OnUpdateDataFromCloud");
    auto* manager = session::SessionManager::Instance();
    if (manager == nullptr) return;
    if (manager->SaveSystem) manager->SaveSystem->LoadSession([](session::SessionManager::SaveFilePtr) {});
    manager->Save(false);
}

void ApplicationManager::ApplyDisplayMode()
{
    if constexpr (IsAndroid()) {
        StartRoutine(ApplyAndroidImmersiveModeDelayed());
    } else {
        // An off-screen run keeps the size it was started with: screenshots and scripts depend on it. So does
        // a window the player started at a size of their own (--size).
        engine::GameLoop* loop = engine::GameLoop::Current();
        // Returning here also skips the write to the preferences in SetFullScreen, so a scripted
        // run or one with a given size leaves the player's saved choice alone.
        if (loop != nullptr && (loop->IsHeadless() || loop->Config().sizeGiven)) return;
        SetFullScreen(IsFullScreen());
    }
}

void ApplicationManager::SetFullScreen(bool isFullScreen)
{
    auto gameSettings = GameSettings();
    // Leaves before anything is changed or stored, so a refused request does not overwrite the
    // remembered choice.
    if (!gameSettings || !gameSettings->AllowFullscreen) return;
    engine::Screen::SetFullScreen(isFullScreen);
    if (isFullScreen) {
        const engine::Resolution native = engine::Screen::currentResolution();
        engine::Screen::SetResolution(native.width, native.height, true);
    } else {
        // Back to the size the player gave the window, not a fixed one: the game is portrait.
        const engine::Resolution windowed = engine::Screen::windowedResolution();
        engine::Screen::SetResolution(windowed.width, windowed.height, false);
    }
    engine::PlayerPrefs::SetInt(IsFullScreenKey, isFullScreen ? 1 : 0);
}

// Only a stored 1 counts as full screen; a missing key gives 0, so the first run opens in a
// window.
bool ApplicationManager::IsFullScreen() { return engine::PlayerPrefs::GetInt(IsFullScreenKey, 0) == 1; }

// Opens the address as given. The check for a web address is in LinkUrl, so pass addresses that
// came through it. An empty one is logged and goes no further.
void ApplicationManager::OpenURL(const std::string& url, const std::string& analyticsId, const std::string& eventName)
{
    if (url.empty()) {
        engine::Log::Info("ApplicationManager.OpenURL: no address set" + (eventName.empty() ? "" : " (" + eventName + " " + analyticsId + ")"));
        return;
    }
    engine::Log::Info("ApplicationManager.OpenURL " + url + (eventName.empty() ? "" : " (" + eventName + " " + analyticsId + ")"));
    if (!engine::Platform::OpenURL(url)) engine::Log::Warning("ApplicationManager.OpenURL: no browser could open " + url);
}

// The name doubles as the preferences key, so renaming a string here cuts off a stored address.
// The last link breaks out to the final return, which gives every path a value.
const char* ApplicationManager::LinkKey(Link link)
{
    switch (link) {
    case Link::PrivacyPolicyUrl: return "PrivacyPolicyUrl";
    case Link::TosUrl: return "TosUrl";
    case Link::FaqUrl: return "FaqUrl";
    case Link::TwitterUrl: return "TwitterUrl";
    case Link::FacebookUrl: return "FacebookUrl";
    case Link::InstagramUrl: break;
    }
    return "InstagramUrl";
}

// A stored preference wins over the settings field. The check at the end applies to whichever was
// chosen: a stored value that is no web address yields an empty string and does not fall back to
// the settings. The prefix match is case-sensitive.
std::string ApplicationManager::LinkUrl(Link link)
{
    std::string url = engine::PlayerPrefs::GetString(LinkKey(link));
    if (url.empty()) {
        auto settings = std::dynamic_pointer_cast<settings::VantorGameSettings>(spectrel::settings::GameConfigManager::CurrentOrDefault());
        if (settings) {
            switch (link) {
            case Link::PrivacyPolicyUrl: url = settings->PrivacyPolicyUrl; break;
            case Link::TosUrl: url = settings->TosUrl; break;
            case Link::FaqUrl: url = settings->FaqUrl; break;
            case Link::TwitterUrl: url = settings->TwitterUrl; break;
            case Link::FacebookUrl: url = settings->FacebookUrl; break;
            case Link::InstagramUrl: url = settings->InstagramUrl; break;
            }
        }
    }
    // Only web pages: a file or program named here must not be opened at a player's tap.
    if (!url.empty() && url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        engine::Log::Warning(std::string("ApplicationManager: the ") + LinkKey(link) + " setting is not a web address; its button is hidden");
        return "";
    }
    return url;
}

void ApplicationManager::OpenPrivacyPolicy() { OpenURL(LinkUrl(Link::PrivacyPolicyUrl), "", ""); }

void ApplicationManager::OpenTOS() { OpenURL(LinkUrl(Link::TosUrl), "", ""); }

// Only gaining focus matters, as Android may bring the system bars back while the app is away.
// Resuming from pause does the same, so two of these routines can overlap; each merely applies the
// same state again.
void ApplicationManager::OnApplicationFocus(bool focused)
{
    if (focused) StartRoutine(ApplyAndroidImmersiveModeDelayed());
}

void ApplicationManager::OnApplicationPause(bool paused)
{
    if (!paused) StartRoutine(ApplyAndroidImmersiveModeDelayed());
}

// Hides the bars first and fits the safe area afterwards, because the usable area depends on the
// bars. Each step is done twice, 0.1 s apart, to catch a change that settles late. The waits use
// real time and so do not depend on the game's clock.
engine::Routine ApplicationManager::ApplyAndroidImmersiveModeDelayed()
{
    co_await engine::Wait::NextFrame();
    spectrel::application::AndroidImmersiveModeUtility::Apply();
    co_await engine::Wait::RealSeconds(0.1f);
    spectrel::application::AndroidImmersiveModeUtility::Apply();
    co_await engine::Wait::NextFrame();
    ReapplySafeAreaIfAvailable();
    co_await engine::Wait::RealSeconds(0.1f);
    ReapplySafeAreaIfAvailable();
}

// Focus can return while the game is still loading, before the menu scene has made a SafeArea; the
// call then does nothing.
void ApplicationManager::ReapplySafeAreaIfAvailable()
{
    if (auto* safeArea = spectrel::application::SafeArea::Instance()) safeArea->SetSafeAreaForUI();
}

} // namespace vantor::application
