// Start-up: the platform key and its settings, the banner, display mode and the staged loading sequence.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <vector>

#include "game/application/application_manager.h"
#include "game/application/main.h"
#include "game/data/data_manager.h"
#include "game/session/session_manager.h"
#include "game/settings/vantor_game_settings.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "lib/application/android_immersive_mode_utility.h"
#include "lib/application/content_manager.h"
#include "lib/application/safe_area.h"
#include "lib/audio/audio_manager.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/save/cloud_save_manager.h"
#include "lib/scores/average_scores_manager.h"
#include "lib/ui/basic_loading_widget.h"
#include "lib/ui/screen_manager.h"
#include "tests/game/application/startup_fixture.h"

namespace {

using spectrel::application::PlatformKey;
using vantor::application::ApplicationManager;

// Drives a real ApplicationManager and judges it by what it leaves behind: log lines, stored
// preferences, screen state and recorded calls. The simpler tests make a manager with MakeApp and
// call its methods one by one. The loading tests first put the managers that the stages use on
// persistent nodes, then call Init and StartLoading and step frames until IsReady turns true,
// while a recording widget and a recording screen manager note what was called and when. Log
// switch, preferences, URL launcher and Android bridge are global state, so what one test sets can
// reach the next.
class ApplicationManagerTest : public startuptest::StartupFixture {
protected:
    // Only adds the component and leaves Init to the caller, so a test can first set the platform
    // source or choose a key by hand.
    ApplicationManager* MakeApp() { return engine::Node::Create("ApplicationManager")->AddComponent<ApplicationManager>(); }
};

TEST_F(ApplicationManagerTest, PlatformResourceChoosesKeyAndSettings)
{
    enum class Expect { Desktop, Mobile, Fresh };
#ifndef NDEBUG
    // The GooglePlay and iOS rows share this record; a build without NDEBUG expects the debug one,
    // so the same table holds in both kinds of build.
    const auto mobile = gameConfig->GameSettingsMobileF2PDebug;
#else
    const auto mobile = gameConfig->GameSettingsMobileF2P;
#endif
    struct Row {
        std::optional<std::string> text;
        PlatformKey key;
        Expect settings;
    };
    // The match is exact: "Windows" gives the Windows key, while "windows" gives Unspecified, just
    // as a missing resource does.
    const std::vector<Row> rows = {
        {"Windows", PlatformKey::Windows, Expect::Desktop},  {"MacOS", PlatformKey::MacOS, Expect::Desktop},
        {"GooglePlay", PlatformKey::GooglePlay, Expect::Mobile}, {"iOS", PlatformKey::iOS, Expect::Mobile},
        {"windows", PlatformKey::Unspecified, Expect::Fresh}, {std::nullopt, PlatformKey::Unspecified, Expect::Fresh},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.value_or("(missing)"));
        // The source has to be in place before Init reads it. The lambda holds its own copy of the
        // row, so it does not depend on the table staying alive.
        ApplicationManager::SetPlatformResourceSource([row] { return row.text; });
        ApplicationManager* app = MakeApp();
        app->Init();
        EXPECT_EQ(app->PlatformKey, row.key);
        auto chosen = app->GameSettings();
        ASSERT_NE(chosen, nullptr);
        switch (row.settings) {
        case Expect::Desktop: EXPECT_EQ(chosen, gameConfig->GameSettingsDesktop); break;
        case Expect::Mobile: EXPECT_EQ(chosen, mobile); break;
        case Expect::Fresh:
            // A new default record on every call, so nobody changes a shared one.
            EXPECT_NE(chosen, app->GameSettings());
            EXPECT_FALSE(chosen->LogEnabled);
            break;
        }
        // The log follows the chosen settings.
        EXPECT_EQ(engine::Log::IsEnabled(), chosen->LogEnabled);
        // A Fresh row has just switched the log off, because its record has LogEnabled false;
        // switch it on again so the next row starts from the same state.
        engine::Log::SetEnabled(true);
        // Removed at once rather than at the end of a frame, so that the managers of two rows
        // never exist side by side.
        engine::Node::DestroyImmediate(app->node());
    }
}

TEST_F(ApplicationManagerTest, CloudFolderOptionReachesOnlyTheDesktopSettings)
{
    using spectrel::settings::DesktopCloudBackend;
    auto plain = vantor::application::MakeGameConfig();
    EXPECT_EQ(plain->GameSettingsDesktop->DesktopCloudBackend, DesktopCloudBackend::DeviceOnly);

    // One option changes two desktop fields: the folder is copied to CloudSaveFolder and the
    // backend moves from DeviceOnly to SavedGamesFolder. The mobile record must keep its folder
    // empty.
    auto synced = vantor::application::MakeGameConfig({.CloudDir = "/sync/vantor"});
    EXPECT_EQ(synced->GameSettingsDesktop->CloudSaveFolder, "/sync/vantor");
    EXPECT_EQ(synced->GameSettingsDesktop->DesktopCloudBackend, DesktopCloudBackend::SavedGamesFolder);
    EXPECT_TRUE(synced->GameSettingsMobileF2P->CloudSaveFolder.empty());
}

TEST_F(ApplicationManagerTest, InitLogsBannerSetsFrameRateAndSurvivesSceneLoads)
{
    // Starts from a value other than 60, so the check below proves that Init wrote the rate.
    engine::Time::targetFrameRate = 30;
    engine::SceneManager::RegisterScene(1, "Empty", [] {});
    ApplicationManager* app = MakeApp();
    app->Init();

    const int banner = LineIndex("---Spectrel---");
    ASSERT_GE(banner, 0);
    // The start time is read from the line after the banner; stop here if there is none, since the
    // index would run past the captured log.
    ASSERT_LT(banner + 1, int(engine::Log::Captured().size()));
    // The whole message has to match, with two digits in each part: "Started at 09:05:07" passes
    // and "Started at 9:05:07" does not.
    EXPECT_TRUE(std::regex_match(engine::Log::Captured()[banner + 1].message, std::regex("Started at \\d\\d:\\d\\d:\\d\\d")))
        << engine::Log::Captured()[banner + 1].message;
    EXPECT_EQ(engine::Time::targetFrameRate, 60);

    // The manager's node was not made by scene 1, so finding the same instance afterwards shows
    // that it was carried across the load.
    engine::SceneManager::LoadScene(1);
    EXPECT_EQ(ApplicationManager::Instance(), app);
}

TEST_F(ApplicationManagerTest, FullScreenOnlyWhenAllowedAndRemembered)
{
    ApplicationManager* app = MakeApp();
    // Choosing the key by hand makes the desktop record the current one, without Init or a
    // platform resource. The test then edits that same record to allow or forbid full screen.
    app->SetPlatformKey(PlatformKey::Windows);
    auto desktop = gameConfig->GameSettingsDesktop;

    desktop->AllowFullscreen = false;
    app->SetFullScreen(true);
    // Even switching off must leave no trace while full screen is forbidden: the preference key
    // stays absent instead of being stored as 0.
    app->SetFullScreen(false);
    EXPECT_FALSE(engine::Screen::fullScreen());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("IsFullScreen"));
    EXPECT_FALSE(ApplicationManager::IsFullScreen());

    desktop->AllowFullscreen = true;
    app->SetFullScreen(true);
    EXPECT_TRUE(engine::Screen::fullScreen());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IsFullScreen", -1), 1);
    EXPECT_TRUE(ApplicationManager::IsFullScreen());

    // Leaving full screen comes back to the size the player last gave the window.
    engine::PlayerPrefs::SetInt(engine::Screen::WindowWidthKey, 600);
    engine::PlayerPrefs::SetInt(engine::Screen::WindowHeightKey, 800);
    app->SetFullScreen(false);
    EXPECT_FALSE(engine::Screen::fullScreen());
    // The fallback of -1 tells a remembered 0 from a key that was never written.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IsFullScreen", -1), 0);
    EXPECT_FALSE(ApplicationManager::IsFullScreen());
    EXPECT_EQ(engine::Screen::width(), 600);
    EXPECT_EQ(engine::Screen::height(), 800);
}

// Counts the immersive-mode requests that reach the Android UI thread.
class CountingAndroid : public spectrel::application::IAndroidImmersiveBridge {
public:
    int posts = 0;
    bool HasCurrentActivity() override { return true; }
    // The task is counted and dropped, never run, so the test measures how often immersive mode is
    // requested and not what it does to the window.
    void RunOnUiThread(std::function<void()>) override { ++posts; }
    int SdkInt() override { return 30; }
    int ViewFlag(const std::string&) override { return 0; }
    int LayoutParamsFlag(const std::string&) override { return 0; }
    int InsetsType(const std::string&) override { return 0; }
    int InsetsBehavior(const std::string&) override { return 0; }
    void SetSystemUiVisibility(int) override {}
    void AddWindowFlags(int) override {}
    void SetStatusBarColor(int) override {}
    void SetNavigationBarColor(int) override {}
    void SetNavigationBarContrastEnforced(bool) override {}
    void SetDecorFitsSystemWindows(bool) override {}
    bool HasInsetsController() override { return false; }
    void HideInsets(int) override {}
    void SetSystemBarsBehavior(int) override {}
};

TEST_F(ApplicationManagerTest, FocusAndResumeReapplyImmersiveModeAndSafeArea)
{
    auto android = std::make_shared<CountingAndroid>();
    spectrel::application::AndroidImmersiveModeUtility::SetBridge(android);
    // Init is not needed here: the broadcasts below reach the component through the scene.
    MakeApp();
    engine::Node* canvasNode = engine::Node::Create("Canvas");
    canvasNode->AddComponent<engine::RectTransform>();
    auto* safeArea = canvasNode->AddComponent<spectrel::application::SafeArea>();
    safeArea->CanvasScaler = canvasNode->AddComponent<engine::CanvasScaler>();
    safeArea->Content = engine::Node::Create("Content", canvasNode)->AddComponent<engine::RectTransform>();
    // The log line that stands for one fit of the safe area on a 1080 x 1920 screen; counting it
    // counts the fits.
    const std::string fitted = "Screen dimensions=1080 x 1920";
    auto run = [this](int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    };

    engine::SceneManager::BroadcastApplicationFocus(true);
    run(2);
    EXPECT_EQ(android->posts, 1); // one frame later
    EXPECT_EQ(CountLines(fitted), 0);
    run(30);
    // The totals add up over the test. A return to the foreground brings two posts and two fits,
    // the first post early and the rest later: 2 and 2 here, 4 and 4 after the resume, then 6 and
    // still 4 once the canvas is gone.
    EXPECT_EQ(android->posts, 2);
    EXPECT_EQ(CountLines(fitted), 2);

    // Losing focus and going to the background change nothing; coming back does it again.
    engine::SceneManager::BroadcastApplicationFocus(false);
    engine::SceneManager::BroadcastApplicationPause(true);
    run(30);
    EXPECT_EQ(android->posts, 2);
    engine::SceneManager::BroadcastApplicationPause(false);
    run(30);
    EXPECT_EQ(android->posts, 4);
    EXPECT_EQ(CountLines(fitted), 4);

    // Without a safe area the reapply is skipped quietly.
    engine::Node::DestroyImmediate(canvasNode);
    engine::SceneManager::BroadcastApplicationFocus(true);
    run(30);
    EXPECT_EQ(android->posts, 6);
    EXPECT_EQ(CountLines(fitted), 4);
    // The bridge is static and would otherwise stay installed for the tests that follow.
    spectrel::application::AndroidImmersiveModeUtility::SetBridge(nullptr);
}

// Notes every stage with the frame it arrived in.
class RecordingWidget : public spectrel::ui::BasicLoadingWidget {
public:
    struct Stage {
        int index;
        std::string name;
        int frame;
    };
    // Kept in order of arrival, so a stage's position in the list can be compared with the index
    // it was given.
    std::vector<Stage> stages;
    int finishes = 0;
    void Advance(int stage, const std::string& name) override { stages.push_back({stage, name, engine::Time::frameCount}); }
    // Takes one frame, so the sequence has a real routine to wait for; the counter shows that it
    // is run once and not per stage.
    engine::Routine Finish() override
    {
        ++finishes;
        co_await engine::Wait::NextFrame();
    }
};

// Notes whether the application was ready when the menus were set up and when the first screen launched.
class RecordingScreenManager : public spectrel::ui::ScreenManager {
public:
    std::vector<std::pair<std::string, bool>> calls;

protected:
    // Both overrides record and return without calling the base class, so no real menus are
    // needed. They read the application through Instance(), which must exist by then.
    void InitMenus() override { calls.push_back({"Init", ApplicationManager::Instance()->IsReady}); }
    void LaunchFirstScreen() override { calls.push_back({"Launch", ApplicationManager::Instance()->IsReady}); }
};

class LoadingSequenceTest : public ApplicationManagerTest {
protected:
    void SetUp() override
    {
        ApplicationManagerTest::SetUp();
        // The Scene stage loads another scene in the middle of the sequence. Nodes kept across
        // loads let the later stages find their managers, and let the test read the widget and the
        // screen manager afterwards.
        auto persistent = [](const char* name) {
            engine::Node* node = engine::Node::Create(name);
            engine::SceneManager::DontDestroyOnLoad(node);
            return node;
        };
        persistent("Content")->AddComponent<spectrel::application::ContentManager>();
        cloud = persistent("Cloud")->AddComponent<spectrel::save::CloudSaveManager>();
        sessions = persistent("Session")->AddComponent<vantor::session::SessionManager>();
        persistent("Localisation")->AddComponent<spectrel::localisation::LocalisationManager>();
        auto* data = persistent("Data")->AddComponent<vantor::data::DataManager>();
        data->SetCatalogue({}, {}, {});
        engine::Node* scoresNode = persistent("Scores");
        // The field names a node, not a component, so it may point to this same node before the
        // null service is added to it in the next statement.
        scoresNode->AddComponent<spectrel::scores::AverageScoresManager>()->AverageScoresServiceObject = scoresNode;
        scoresNode->AddComponent<spectrel::scores::NullAverageScoresService>();
        persistent("Audio")->AddComponent<spectrel::audio::AudioManager>();
        app = MakeApp();
        widget = persistent("Widget")->AddComponent<RecordingWidget>();
        screens = persistent("Screens")->AddComponent<RecordingScreenManager>();
        // Comes last, when the managers, the widget and the screens are in place. Loading itself
        // waits for StartLoading, so a test can still register a scene or replace SceneLoader.
        app->Init();
    }
    // Runs frames until the application is ready; the frame count it took.
    int RunUntilReady(int limit = 120)
    {
        // Readiness is looked at before each frame is run, so 0 means it was ready already. The
        // result is at most limit - 1, and -1 means that the limit ran out.
        for (int i = 0; i < limit; ++i) {
            if (app->IsReady) return i;
            Frame();
        }
        return -1;
    }
    // Gives the frame of the first stage with this name, or -1 if that stage has not arrived.
    int FrameOf(const std::string& stage) const
    {
        for (const auto& s : widget->stages)
            if (s.name == stage) return s.frame;
        return -1;
    }

    ApplicationManager* app = nullptr;
    RecordingWidget* widget = nullptr;
    RecordingScreenManager* screens = nullptr;
    spectrel::save::CloudSaveManager* cloud = nullptr;
    vantor::session::SessionManager* sessions = nullptr;
};

TEST_F(LoadingSequenceTest, StagesAdvanceInOrderAndEndReady)
{
    // The sequence asks for build index 1, so a scene has to be registered under that number.
    engine::SceneManager::RegisterScene(1, "Menu", [] {});
    app->StartLoading(widget);
    ASSERT_GE(RunUntilReady(), 0);

    const std::vector<std::string> expected = {"Platform", "Session", "Localisation", "Data", "Scene", "Audio", "Monetization"};
    // Fatal on a mismatch, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(widget->stages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(widget->stages[i].index, int(i));
        EXPECT_EQ(widget->stages[i].name, expected[i]);
    }
    EXPECT_EQ(widget->finishes, 1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneBuildIndex(), 1);
    // An asynchronous load is done at the end of its frame, so the next stage starts one frame later.
    EXPECT_EQ(FrameOf("Audio"), FrameOf("Scene") + 1);
    // The major save of the last stage is written by the session manager in that same frame.
    bool saved = false;
    // With an error code a missing folder gives an empty listing instead of an exception, and the
    // test then fails on the saved check. A file counts when its name begins with "progress"; the
    // same word further along in the name does not.
    std::error_code ec;
    for (const auto& entry : startuptest::fs::directory_iterator(root / "data" / "SaveFiles", ec))
        saved = saved || entry.path().filename().string().rfind("progress", 0) == 0;
    EXPECT_TRUE(saved);
    // Ready is set between setting up the menus and launching the first screen.
    ASSERT_EQ(screens->calls.size(), 2u);
    EXPECT_EQ(screens->calls[0], std::make_pair(std::string("Init"), false));
    EXPECT_EQ(screens->calls[1], std::make_pair(std::string("Launch"), true));
}

TEST_F(LoadingSequenceTest, SceneDoneAtOnceStartsAudioInTheSameFrame)
{
    int requested = -1;
    // Replaces the real scene load, so no scene is registered here. The operation is already done
    // when it is returned, which removes the one-frame wait seen with a real asynchronous load.
    app->SceneLoader = [&requested](int buildIndex) {
        requested = buildIndex;
        auto op = std::make_shared<engine::AsyncOperation>();
        op->isDone = true;
        return op;
    };
    app->StartLoading(widget);
    ASSERT_GE(RunUntilReady(), 0);
    EXPECT_EQ(requested, 1);
    // FrameOf gives -1 for a stage that never came, so without this check two missing stages would
    // compare as equal.
    ASSERT_GE(FrameOf("Scene"), 0);
    EXPECT_EQ(FrameOf("Audio"), FrameOf("Scene"));
}

TEST_F(LoadingSequenceTest, CloudUpdateReloadsAndSavesOncePerChange)
{
    engine::SceneManager::RegisterScene(1, "Menu", [] {});
    app->StartLoading(widget);
    ASSERT_GE(RunUntilReady(), 0);
    Frame(); // the major save of the start-up is written
    ASSERT_FALSE(sessions->IsSavePending());

    // Marks a change, which the first update call below uses up. The callback then leaves an
    // ordinary save pending, not a major one.
    cloud->CloudDataChanged();
    cloud->UpdateDataFromCloudIfChanged();
    cloud->UpdateDataFromCloudIfChanged(); // no new change: no second callback
    EXPECT_EQ(CountLines("Callback from CloudSaveManager.Instance.OnUpdateDataFromCloud"), 1);
    EXPECT_TRUE(sessions->IsSavePending());
    EXPECT_FALSE(sessions->IsMajorSavePending());
}

TEST_F(LoadingSequenceTest, MainStartsLoadingOnlyForTheBootstrapSceneWhileEnabled)
{
    engine::Node* mainNode = engine::Node::Create("Main");
    // Main uses its ApplicationManager as soon as it comes alive, so the node stays inactive until
    // both fields are set.
    mainNode->SetActive(false);
    auto* main = mainNode->AddComponent<vantor::application::Main>();
    main->ApplicationManager = app;
    main->LoadingWidget = widget;
    mainNode->SetActive(true);
    EXPECT_EQ(CountLines("---Spectrel---"), 2); // Main's creation ran Init again

    // The load event is raised by hand with a build index. Index 1 is the menu scene and must
    // start nothing; index 0 is the bootstrap scene.
    engine::SceneManager::sceneLoaded().Invoke(1);
    EXPECT_EQ(CountLines("---Loaded bootstrap---"), 0);
    EXPECT_TRUE(widget->stages.empty());

    engine::SceneManager::sceneLoaded().Invoke(0);
    EXPECT_EQ(CountLines("---Loaded bootstrap---"), 1);
    // No frame has been stepped since the event, so the first stage is announced within the event
    // call itself.
    ASSERT_EQ(widget->stages.size(), 1u);
    EXPECT_EQ(widget->stages[0].name, "Platform");

    main->SetEnabled(false);
    engine::SceneManager::sceneLoaded().Invoke(0);
    EXPECT_EQ(CountLines("---Loaded bootstrap---"), 1);
}

// Links come from the settings store, else the settings record; nothing has a default address, and
// only web addresses are opened.
TEST_F(ApplicationManagerTest, WebPagesOpenOnlyTheConfiguredAddresses)
{
    using Link = ApplicationManager::Link;
    std::vector<std::string> opened;
    engine::Platform::SetUrlLauncher([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ApplicationManager* app = MakeApp();
    app->OpenPrivacyPolicy();
    app->OpenTOS();
    for (Link link : {Link::PrivacyPolicyUrl, Link::TosUrl, Link::FaqUrl, Link::TwitterUrl, Link::FacebookUrl, Link::InstagramUrl})
        EXPECT_EQ(ApplicationManager::LinkUrl(link), "") << ApplicationManager::LinkKey(link);
    // The message is built only when the check fails, which means the list has an entry, so
    // front() is valid there.
    EXPECT_TRUE(opened.empty()) << opened.front();

    app->SetPlatformKey(PlatformKey::Windows); // the desktop settings record
    auto settings = app->GameSettings();
    ASSERT_TRUE(settings);
    settings->PrivacyPolicyUrl = "https://example.org/record-privacy";
    settings->TosUrl = "https://example.org/record-terms";
    engine::PlayerPrefs::SetString("PrivacyPolicyUrl", "https://example.org/store-privacy"); // the store wins
    engine::PlayerPrefs::SetString("FaqUrl", "file:///etc/passwd");                          // not a web page
    app->OpenPrivacyPolicy();
    app->OpenTOS();
    app->OpenURL(ApplicationManager::LinkUrl(Link::FaqUrl), "FAQ", "OpenURL");
    // Three requests lead to two openings: the privacy page from the store, the terms from the
    // record because the store has no entry, and nothing for the FAQ, whose scheme is refused with
    // a log line.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/store-privacy", "https://example.org/record-terms"}));
    EXPECT_TRUE(engine::Log::CapturedContains("the FaqUrl setting is not a web address"));
    settings->PrivacyPolicyUrl.clear();
    settings->TosUrl.clear();
    engine::PlayerPrefs::DeleteKey("PrivacyPolicyUrl");
    engine::PlayerPrefs::DeleteKey("FaqUrl");
    // The launcher holds a reference to the local list above, so it must be gone before the test
    // returns.
    engine::Platform::SetUrlLauncher(nullptr);
}

} // namespace
