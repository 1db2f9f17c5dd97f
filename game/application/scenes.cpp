/*
 * Builds the game's two scenes in code and defines the start-up options that shape them.
 * RegisterScenes stores the options and hands the scene manager one builder for each scene. The
 * bootstrap builder creates the persistent managers and then wakes Main, which starts loading; the
 * menu builder creates the board, the canvas and the screens and links them by plain pointers.
 * Within a builder the order counts: a part must exist before another refers to it, and the canvas
 * is activated only after the wiring is done.
 */
#include "game/application/scenes.h"

#include <filesystem>

#include "engine/content/archive.h"
#include "engine/driver/command_line.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/keyboard_focus.h"
#include "engine/ui/rect_transform.h"
#include "game/application/application_manager.h"
#include "game/application/main.h"
#include "game/application/vantor_keyboard_and_android_button_handler.h"
#include "game/data/data_manager.h"
#include "game/game/daily_puzzle_game_helper.h"
#include "game/game/main_game_helper.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/daily_puzzle/daily_puzzle_all_complete_screen.h"
#include "game/menu/daily_puzzle/daily_puzzle_level_complete_screen.h"
#include "game/menu/daily_puzzle/daily_puzzle_select.h"
#include "game/menu/daily_puzzle/daily_puzzle_title.h"
#include "game/menu/daily_puzzle/daily_puzzle_unlocked_screen.h"
#include "game/menu/end/all_levels_complete.h"
#include "game/menu/end/all_levels_complete_popup.h"
#include "game/menu/game_screen/game_menu_popup.h"
#include "game/menu/game_screen/game_screen.h"
#include "game/menu/level_complete/level_complete_screen.h"
#include "game/menu/level_select/level_select_screen.h"
#include "game/menu/level_select/pack_open_screen.h"
#include "game/menu/map/cluster_unlocked_screen.h"
#include "game/menu/map/pack_select_screen.h"
#include "game/menu/menu_manager.h"
#include "game/menu/options/options_screen.h"
#include "game/menu/options/quit_popup.h"
#include "game/menu/title/title_screen.h"
#include "game/session/session_manager.h"
#include "game/settings/vantor_game_settings.h"
#include "game/ui/loading_widget.h"
#include "game/ui/save_notice_banner.h"
#include "game/ui/vantor_screen_manager.h"
#include "lib/application/content_board_def_loader.h"
#include "lib/application/content_manager.h"
#include "lib/application/platform.h"
#include "lib/application/safe_area.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_factory.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/board_keyboard_play.h"
#include "lib/game/game_manager.h"
#include "lib/game/game_timer.h"
#include "lib/game/tutorial_animator.h"
#include "engine/core/project_version.h"
#include "game/data/credits.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/save/cloud_save_manager.h"
#include "lib/scores/average_scores_manager.h"
#include "lib/scores/backendless_average_scores_service.h"
#include "lib/settings/game_config.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"
#include "lib/utils/date_time.h"

namespace vantor::application {

using engine::Node;

namespace {
// The camera is orthographic, so this distance does not change the size of anything; it only puts
// the camera in front of the scene, which lies around z = 0.
constexpr float CameraDistance = -500;
constexpr float ReferenceHalfHeight = 960; // one world unit per reference pixel of the 1920-high canvas

// The scene manager calls the builders without arguments, so the options reach them through this
// one shared copy.
BootOptions& CurrentBootOptions()
{
    static BootOptions options;
    return options;
}

// Returns a new record on each call, so the editor and desktop slots filled in MakeGameConfig do
// not share one object.
std::shared_ptr<settings::VantorGameSettings> DesktopSettings(const BootOptions& options)
{
    auto desktop = std::make_shared<settings::VantorGameSettings>();
    desktop->LogEnabled = true;
    desktop->AllowFullscreen = true;
    desktop->HasQuitButton = true; // a desktop window has no system back gesture to leave by
    // Goes through the same argument form as the command line, so the directory is interpreted in
    // one place. With no directory given, the record keeps its default cloud settings.
    if (!options.CloudDir.empty())
        spectrel::application::ApplyCloudArguments(*desktop, {"--cloud-dir", options.CloudDir});
    return desktop;
}

// A persistent root holding one component; roots keep managers out of each other's activation pass.
template <typename T>
T* PersistentManager(const char* name)
{
    // The node is made persistent before the component is added, so anything the component does as
    // it wakes already happens on a node that survives scene changes.
    Node* node = Node::Create(name);
    engine::SceneManager::DontDestroyOnLoad(node);
    return node->AddComponent<T>();
}

// Both scenes use this, and the camera made last becomes the main one, so the menu's camera takes
// over from the bootstrap's.
engine::Camera* MakeCamera(const char* name)
{
    Node* node = Node::Create(name);
    node->SetLocalPosition({0, 0, CameraDistance});
    auto* camera = node->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // This is half the visible height: 960 above and 960 below the centre show 1920 units.
    camera->orthographicSize = ReferenceHalfHeight;
    camera->backgroundColor = spectrel::ui::StyleManager::ThemeColor(spectrel::ui::ManagedColorKey::Bg);
    engine::Camera::SetMain(camera);
    return camera;
}
} // namespace

// The parser keeps pointers and a reference into options, so that object must stay alive and in
// place until parsing is over. Copy it, as RegisterScenes does, only after that.
void AddBootOptions(engine::CommandLine& commandLine, BootOptions& options)
{
    commandLine.AddString("--cloud-dir", "DIR", "keep the cloud copy of the progress in DIR (a synced folder works as a cloud)",
                          &options.CloudDir);
    // A handler returns nothing to accept its value or a text to refuse it. The address is stored
    // only once it has parsed as a host, so a refused value leaves Url as it was.
    commandLine.Add("--scores-url", "https://HOST[:PORT]", "fetch and submit average scores at this scores server",
                    [&options](const std::string& v) -> std::optional<std::string> {
                        if (!spectrel::scores::ParseScoresHost(v)) return "needs https://HOST or https://HOST:PORT";
                        options.Scores.Url = v;
                        return std::nullopt;
                    });
    commandLine.AddString("--scores-ca", "FILE", "also trust the certificates in FILE for the scores server",
                          &options.Scores.CaFile);
    commandLine.AddString("--scores-app-key", "KEY", "the scores server's application key", &options.Scores.ApplicationKey);
    commandLine.AddString("--scores-access-key", "KEY", "the scores server's access key", &options.Scores.AccessKey);
    commandLine.Add("--now", "ISO8601", "run the game's clock from this instant (e.g. 2027-01-02T09:00:00Z) instead of now",
                    [](const std::string& text) -> std::optional<std::string> {
                        auto instant = spectrel::utils::ParseIso8601(text);
                        if (!instant) return "--now: \"" + text + "\" is not an ISO 8601 date-time";
                        // Takes effect during parsing and is not kept in BootOptions, so the clock
                        // already runs from the given instant when the scenes are built.
                        spectrel::utils::TestClock::RunFrom(*instant);
                        return std::nullopt;
                    });
}

// Fills all the slots whatever the platform; the active platform key decides later which one is
// used. The plain mobile record keeps the class defaults, and the debug one differs only in its
// log and debug menu.
std::shared_ptr<spectrel::settings::GameConfig> MakeGameConfig(const BootOptions& options)
{
    auto config = std::make_shared<spectrel::settings::GameConfig>();
    config->SetVersion(engine::ProjectVersion);

    config->GameSettingsEditor = DesktopSettings(options);
    config->GameSettingsDesktop = DesktopSettings(options);

    auto mobile = std::make_shared<settings::VantorGameSettings>();
    config->GameSettingsMobileF2P = mobile;

    auto mobileDebug = std::make_shared<settings::VantorGameSettings>();
    mobileDebug->LogEnabled = true;
    mobileDebug->ShowDebugMenu = true;
    config->GameSettingsMobileF2PDebug = mobileDebug;
    return config;
}

namespace {
// The average table shipped with the content; without it every average is unknown (-1).
std::string BuiltInAverageScores()
{
    // The fallback is a well-formed table with no entries rather than an empty string, so the
    // service gets the same shape of text in both cases.
    auto text = data::ReadGameContentText("TextAsset/AverageScores.json");
    return text ? *text : R"({"entries":[]})";
}
} // namespace

// Managers come first, each on its own persistent root, and Main comes last. Links between
// managers are lambdas that look the other one up when called, so they hold no pointer that could
// go stale.
void BuildBootstrapScene()
{
    // The settings and the content come first: the application manager's Init reads both.
    PersistentManager<spectrel::settings::GameConfigManager>("GameConfigManager")->GameSettingsProviderAsset = MakeGameConfig(CurrentBootOptions());
    PersistentManager<spectrel::application::ContentManager>("ContentManager");
    PersistentManager<spectrel::save::CloudSaveManager>("CloudSaveManager");
    PersistentManager<session::SessionManager>("SessionManager");
    PersistentManager<spectrel::localisation::LocalisationManager>("LocalisationManager");

    auto* scores = PersistentManager<spectrel::scores::AverageScoresManager>("AverageScoresManager");
    // The service is added to this same node below, which is how the manager's reference leads to
    // it.
    scores->AverageScoresServiceObject = scores->node();
    // A copy, so that filling the gaps from the preferences leaves the stored boot options as they
    // were given on the command line.
    spectrel::scores::ScoresSettings scoresSettings = CurrentBootOptions().Scores;
    scoresSettings.FillFromPrefs();
    auto* service = spectrel::scores::AddAverageScoresService(scores->node(), scoresSettings, BuiltInAverageScores());
    // Only the Backendless service needs the player's own count; for any other kind the cast gives
    // null and nothing is set.
    if (auto* online = dynamic_cast<spectrel::scores::BackendlessAverageScoresService*>(service))
        online->OwnScoreCount = [](const std::string& levelId) {
            auto* sessions = session::SessionManager::Instance();
            // With no session manager the player counts as having submitted nothing.
            return sessions ? sessions->GetSubmittedScoreCount(levelId) : 0;
        };

    auto* data = PersistentManager<data::DataManager>("DataManager");
    // Lets the data manager ask for averages without knowing where they come from. An absent
    // scores manager gives -1, the same value as for an unknown average.
    data->AverageScoreSource = [](const std::string& levelId) {
        auto* averages = spectrel::scores::AverageScoresManager::Instance();
        return averages != nullptr ? averages->GetAverageScoreForLevel(levelId) : -1;
    };
    PersistentManager<spectrel::audio::AudioManager>("AudioManager");
    PersistentManager<VantorKeyboardAndAndroidButtonHandler>("KeyboardAndAndroidButtonHandler");
    // Made after the managers it works with, so that they exist by the time Main starts it.
    auto* app = PersistentManager<ApplicationManager>("ApplicationManager");

    MakeCamera("Bootstrap Camera");
    auto* loadingWidget = ui::LoadingWidget::Build();

    // Main wakes last, with its references in place: its Awake starts the application.
    Node* mainNode = Node::Create("Main");
    // On an active node AddComponent would wake Main at once, while both of its pointers are still
    // null.
    mainNode->SetActive(false);
    auto* main = mainNode->AddComponent<Main>();
    main->ApplicationManager = app;
    main->LoadingWidget = loadingWidget;
    mainNode->SetActive(true);
}

// Works from the bottom up: board and game logic, then the canvas, then the screens, then the menu
// managers that tie them together. Many links run both ways, such as helper to menus and back, so
// some can be set only once both ends exist.
void BuildMenuScene()
{
    engine::Camera* camera = MakeCamera("Main Camera");

    Node* boardManagers = Node::Create("BoardManagers");
    boardManagers->AddComponent<spectrel::game::BoardFactory>();
    auto* cache = boardManagers->AddComponent<spectrel::game::BoardCache>();
    // The cache holds a plain pointer to the loader. A static one outlives the scene and serves
    // again if the scene is rebuilt; an ordinary local would be gone when this function returns.
    static spectrel::application::ContentBoardDefLoader loader;
    cache->Loader = &loader;
    Node* boards = Node::Create("BoardContainer");
    // The game manager is given this same container below, so the boards the cache places are
    // found where the game looks for them.
    cache->BoardContainer = boards;

    Node* gameNode = Node::Create("GameManager");
    auto* input = gameNode->AddComponent<spectrel::game::BoardInputManager>();
    input->Camera = camera;
    // Keyboard play is pointed at the input manager that the game manager also uses, so both ways
    // of playing end in the same place.
    gameNode->AddComponent<spectrel::game::BoardKeyboardPlay>()->Input = input;
    auto* manager = gameNode->AddComponent<spectrel::game::GameManager>();
    manager->BoardContainer = boards;
    manager->BoardInputManager = input;
    manager->GameTimer = gameNode->AddComponent<spectrel::game::GameTimer>();
    // The normal and the daily game each have a helper, and both sit on the game manager's node
    // beside it.
    auto* helper = gameNode->AddComponent<game::MainGameHelper>();
    auto* dailyHelper = gameNode->AddComponent<game::DailyPuzzleGameHelper>();

    // The factory passed in makes the game's own kind of screen manager, which is what the cast
    // near the end of this function relies on.
    spectrel::ui::MenuCanvas canvas = spectrel::ui::MenuCanvas::Build(&ui::VantorScreenManager::Make);
    engine::KeyboardFocus::Build(spectrel::ui::StyleManager::ThemeColor(spectrel::ui::ManagedColorKey::Hilite));

    // The safe area moves everything the player reads or taps; the screen cover and the input
    // blocker stay full screen.
    Node* content = spectrel::ui::UiFactory::Stretch("SafeAreaContent", canvas.Root);
    // First among the siblings means drawn beneath them, so the cover and the blocker stay above
    // the screens moved in here.
    content->SetAsFirstSibling();
    canvas.ScreensContainer->SetParent(content, false);
    // The header and the popup manager are optional parts of the canvas, hence the checks; the
    // screens container is taken as present.
    if (canvas.MenuHeader) canvas.MenuHeader->node()->SetParent(content, false);
    if (canvas.PopupManager) canvas.PopupManager->node()->SetParent(content, false);
    // The component sits on the root but is given the inner node as its content, so the root and
    // its full-screen children keep their size.
    auto* safeArea = canvas.Root->AddComponent<spectrel::application::SafeArea>();
    safeArea->Canvas = canvas.Canvas;
    safeArea->CanvasScaler = canvas.Root->GetComponent<engine::CanvasScaler>();
    safeArea->Content = content->GetComponent<engine::RectTransform>();
    safeArea->Camera = camera;

    Node* templates = Node::Create("Templates");
    // The popup built under this node serves as a pattern for the helpers. The inactive parent
    // keeps the pattern itself from showing or running in the scene.
    templates->SetActive(false);
    helper->MenuPopupPrefab = menu::GameMenuPopup::Build(templates)->node();
    // Both helpers share one pattern, so a change to it shows in normal and in daily games.
    dailyHelper->MenuPopupPrefab = helper->MenuPopupPrefab;
    // Built ahead of the other screens because the timer's text and the tutorial wiring need it.
    // Screens added later to the same container lie over it.
    menu::GameScreen* gameScreen = menu::GameScreen::Build(canvas.ScreensContainer);
    manager->GameTimer->Text = gameScreen->LimitValue(); // the countdown of a timed daily puzzle
    gameScreen->WireTutorial(canvas.Canvas, input);
    menu::LevelCompleteScreen* levelComplete = menu::LevelCompleteScreen::Build(canvas.ScreensContainer);

    // The manager needs its own screens and the main helper, while the helpers need the manager,
    // so it is created first and its fields are filled one by one.
    auto* menus = Node::Create("MenuManager")->AddComponent<menu::MenuManager>();
    helper->Menus = menus;
    dailyHelper->Menus = menus;
    levelComplete->PlayedOn = gameScreen;
    menus->GameScreenControl = gameScreen;
    menus->levelCompleteScreen = levelComplete;
    menus->MainGameHelper = helper;
    menus->TitleScreen = menu::TitleScreen::Build(canvas.ScreensContainer);
    menus->PackSelect = menu::PackSelectScreen::Build(canvas.ScreensContainer);
    menus->PackOpenScreen = menu::PackOpenScreen::Build(canvas.ScreensContainer);
    menus->LevelSelect = menu::LevelSelectScreen::Build(canvas.ScreensContainer);
    menus->ClusterUnlockedScreen = menu::ClusterUnlockedScreen::Build(canvas.ScreensContainer);
    // Comes from the options saved by RegisterScenes, so it must be set there before this scene is
    // loaded.
    menus->DeveloperLevelId = CurrentBootOptions().LevelId;
    // Unlike the screens, this is a component on the menu manager's own node and is not built into
    // the screens container.
    menus->QuitPopup = menus->node()->AddComponent<menu::options::QuitPopup>();

    // The daily mode has a menu manager of its own but plays on the same game screen as the normal
    // mode, so changes to that screen affect both.
    auto* daily = Node::Create("DailyPuzzleMenuMananger")->AddComponent<menu::daily::DailyPuzzleMenuMananger>();
    daily->GameScreen = gameScreen;
    daily->DailyPuzzleGameHelper = dailyHelper;
    dailyHelper->DailyMenu = daily;
    daily->DailyTitleScreen = menu::daily::DailyPuzzleTitle::Build(canvas.ScreensContainer);
    daily->DailySelectScreen = menu::daily::DailyPuzzleSelect::Build(canvas.ScreensContainer);
    daily->LevelCompleteScreen = menu::daily::DailyPuzzleLevelCompleteScreen::Build(canvas.ScreensContainer);
    daily->DailyPuzzleAllCompleteScreen = menu::daily::DailyPuzzleAllCompleteScreen::Build(canvas.ScreensContainer);
    daily->DailyPuzzleUnlockedScreen = menu::daily::DailyPuzzleUnlockedScreen::Build(canvas.ScreensContainer);
    menus->AllLevelsCompleteScreen = menu::end::AllLevelsCompleteScreen::Build(canvas.ScreensContainer);
    menus->AllLevelsCompletePopup = menu::end::AllLevelsCompletePopup::Build(canvas.ScreensContainer);
    // Over whichever screen opened it, so it comes last.
    menus->OptionsScreen = menu::options::OptionsScreen::Build(canvas.ScreensContainer);
    if (canvas.ScreenManager) canvas.ScreenManager->OptionsScreen = menus->OptionsScreen;
    // Casting a null pointer gives null, so this one test covers both a missing screen manager and
    // one of another type. The link has to be in place before loading ends, when
    // ApplicationManager calls Launch.
    if (auto* launcher = dynamic_cast<ui::VantorScreenManager*>(canvas.ScreenManager)) launcher->Menus = menus;
    // Placed under the root after the other parts and outside the screens container, so switching
    // screens does not touch it.
    ui::SaveNoticeBanner::Build(canvas.Root);
    // Must stay last: once the canvas is live its parts may use the references set above, and a
    // line moved below this one could leave them null.
    canvas.Activate();
}

// Builds nothing yet; each builder runs when its scene is loaded. The options are copied, so later
// changes to the caller's object have no effect. The menu's id must match the build index 1 that
// ApplicationManager asks for in its "Scene" stage.
void RegisterScenes(const BootOptions& options)
{
    CurrentBootOptions() = options;
    engine::SceneManager::RegisterScene(int(SceneId::Bootstrap), "Bootstrap", BuildBootstrapScene);
    engine::SceneManager::RegisterScene(int(SceneId::Menu), "Menu", BuildMenuScene);
}

} // namespace vantor::application
