// The `vantor` executable: parses the options, opens the window (or the headless target), shows the
// scene and plays a driver script when given one.
#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "app/demo_scene.h"
#include "engine/app/game_loop.h"
#include "engine/audio/audio_device.h"
#include "engine/core/background_writer.h"
#include "engine/core/browser.h"
#include "engine/core/log.h"
#include "engine/core/project_version.h"
#include "engine/core/random.h"
#include "engine/driver/driver.h"
#include "engine/driver/options.h"
#include "engine/platform/application_events.h"
#include "engine/platform/platform.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/screen.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene_manager.h"
#include "game/application/product_name.h"
#include "engine/tween/tween.h"
#include "engine/ui/font_library.h"
#include "game/application/scenes.h"
#include "game/debug/audio_commands.h"
#include "game/debug/board_viewer.h"
#include "game/debug/level_runner.h"
#include "game/menu/menu_manager.h"

namespace {

int Run(const engine::Options& options, const vantor::debug::BoardViewerOptions& boardViewer,
        const vantor::debug::LevelRunnerOptions& levelRunner, bool demo,
        const vantor::application::BootOptions& boot)
{
    engine::Platform::SetApplicationName(vantor::application::CompanyName, vantor::application::ProductName);
    if (!options.DataDir.empty()) engine::Platform::SetPersistentDataPath(options.DataDir);
    // Two runs on one folder would overwrite each other's moves (and rotate each other's log).
    std::string lockError;
    switch (engine::Platform::LockPersistentDataPath(lockError)) {
    case engine::Platform::LockResult::Locked: break;
    case engine::Platform::LockResult::HeldElsewhere:
        std::fprintf(stderr, "vantor: the game is already running (data folder \"%s\")\n",
                     engine::Platform::PersistentDataPath().c_str());
        return 1;
    case engine::Platform::LockResult::Failed:
        // Without the lock a second game could overwrite this one's saves: better not to start.
        std::fprintf(stderr, "vantor: %s; not starting\n", lockError.c_str());
        return 1;
    }
    // The log of this run sits in the data folder; the previous run's is kept once, so it never grows.
    if (engine::Platform::HasPersistentDataPath()) {
        std::string logPath = engine::Platform::Combine(engine::Platform::PersistentDataPath(), "vantor.log");
        std::rename(logPath.c_str(), (logPath + ".previous").c_str());
        engine::Log::SetFile(logPath);
    }
    engine::Random::InitState(options.Seed ? *options.Seed : uint32_t(std::time(nullptr)));
    // Saves reach the disk on a thread of their own: no frame waits for the disk.
    engine::files::BackgroundWriter::SetEnabled(true);
    // The content archives: --assets, else the settings store's "StreamingAssetsPath", else beside the executable,
    // else the installed share folder.
    std::string assets = options.AssetsDir;
    if (assets.empty()) {
        assets = engine::PlayerPrefs::GetString("StreamingAssetsPath");
        std::error_code ignored;
        // A setting left behind by a moved install must not stop the game: the default folder is there.
        if (!assets.empty() && !std::filesystem::is_directory(assets, ignored)) {
            engine::Log::Warning("vantor: the StreamingAssetsPath setting names \"" + assets +
                                 "\", which is not a folder; using the default");
            assets.clear();
        }
    }
    if (!assets.empty()) {
        engine::Platform::SetStreamingAssetsPath(assets);
    } else if (!std::filesystem::is_directory(engine::Platform::StreamingAssetsPath())) {
        // An installed copy: <prefix>/bin/vantor reads <prefix>/share/vantor (a build tree has StreamingAssets).
        const std::filesystem::path bin = std::filesystem::path(engine::Platform::StreamingAssetsPath()).parent_path();
        const std::filesystem::path installed = (bin / VANTOR_INSTALLED_ASSETS).lexically_normal();
        if (std::filesystem::is_directory(installed)) engine::Platform::SetStreamingAssetsPath(installed.string());
    }
    engine::Log::Info("vantor: content archives from " + engine::Platform::StreamingAssetsPath());

    // In a browser the frames run after main has returned, so the loop is not a local of this function.
    auto ownedLoop = std::make_unique<engine::GameLoop>();
    engine::GameLoop& loop = *ownedLoop;
    engine::GameLoopConfig config;
    config.headless = options.Headless;
    config.width = options.Width;
    config.height = options.Height;
    config.sizeGiven = options.SizeGiven;
    // A window comes back at the size the player last gave it, unless --size says otherwise.
    if (!options.Headless && !options.SizeGiven)
        if (auto remembered = engine::Screen::rememberedWindowSize()) {
            config.width = remembered->width;
            config.height = remembered->height;
        }
    config.fixedDt = options.EffectiveFixedDt();
    config.title = vantor::application::ProductName;
    // SDL's off-screen video drivers show nothing: a window run on one is refused before a window and a
    // renderer are made for nobody (without a display the loop refuses the fallback to them itself).
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const std::string driver = asked ? asked : "";
    if (!options.Headless && (driver == "offscreen" || driver == "dummy")) {
        engine::Log::Error("vantor: no display available to open a window on; run with --headless");
        return 1;
    }
    if (!loop.Init(config)) return 1; // the loop has said why (no display: try --headless)
    engine::FontLibrary::SetPreferredFamily(vantor::application::InterfaceTypeface);
    engine::ApplicationEvents::Install(loop);
    engine::AudioDevice::Open(options.Headless);
    if (!options.AudioOut.empty() && !engine::AudioDevice::StartRecording(options.AudioOut)) {
        loop.Shutdown();
        engine::AudioDevice::Close();
        return 1;
    }
    std::FILE* frameStats = nullptr;
    if (!options.FrameStats.empty()) {
        frameStats = std::fopen(options.FrameStats.c_str(), "w");
        if (!frameStats) {
            std::fprintf(stderr, "vantor: cannot write the frame stats \"%s\"\n", options.FrameStats.c_str());
            loop.Shutdown();
            engine::AudioDevice::Close();
            return 1;
        }
        std::fputs("frame,update_ms,draw_ms,screen,update_cpu_ms\n", frameStats);
        // The screen showing after the update, so a slow frame can be put down to the screen it built.
        loop.onFrameTimed = [frameStats, &loop](double update, double draw, double updateCpu) {
            std::fprintf(frameStats, "%d,%.3f,%.3f,%s,%.3f\n", loop.FramesRun(), update * 1000, draw * 1000,
                         vantor::debug::LevelRunner::CurrentScreenName().c_str(), updateCpu * 1000);
        };
    }

    // --board shows one definition file instead of the game; headless, one frame is enough for a picture.
    const bool viewingBoard = !boardViewer.BoardFile.empty();
    if (viewingBoard) {
        if (!vantor::debug::BoardViewer::Build(boardViewer, options.Width, options.Height)) {
            loop.Shutdown();
            engine::AudioDevice::Close();
            return 1;
        }
    } else if (demo) {
        engine::SceneManager::RegisterScene(0, "Demo", vantor::demo::BuildDemoScene);
        engine::SceneManager::LoadScene(0);
    } else {
        // --level goes through the normal start-up and opens its level instead of the title.
        vantor::application::BootOptions start = boot;
        start.LevelId = levelRunner.LevelId;
        vantor::application::RegisterScenes(start);
        engine::SceneManager::LoadScene(int(vantor::application::SceneId::Bootstrap));
    }

    int exitCode = 0;
    bool ended = false;
    if (!options.Script.empty()) {
        engine::Driver driver(loop);
        vantor::debug::LevelRunner::RegisterCommands(driver);
        vantor::debug::RegisterAudioCommands(driver);
        engine::Driver::Result result = driver.RunScriptFile(options.Script);
        if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
        exitCode = result.exitCode;
        ended = result.ended;
    }
    if (!ended) {
        const int frames = viewingBoard && options.Headless && options.Frames < 0 ? 1 : options.Frames;
        if (frames >= 0) {
            int left = frames - loop.FramesRun();
            if (left > 0) loop.Run(left);
        } else if (!options.Headless || options.Script.empty()) {
            if (engine::browser::RunMainLoop([&loop] { return loop.RunFrame(); })) {
                ownedLoop.release(); // the page runs the game from here on; it ends with the page
                return 0;
            }
            loop.Run(0); // until the window is closed or the game quits
        }
    }
    if (!options.Screenshot.empty() && !engine::Renderer::SaveScreenshot(options.Screenshot)) {
        std::fprintf(stderr, "vantor: cannot write the screenshot \"%s\"\n", options.Screenshot.c_str());
        if (exitCode == 0) exitCode = 1;
    }
    // Broken or missing content: say so in the exit code too, not only in the log.
    if (exitCode == 0 && vantor::menu::MenuManager::NothingPlayable()) exitCode = 1;
    engine::ApplicationEvents::NotifyQuit();
    engine::files::BackgroundWriter::Flush(); // the last saves reach the disk before the game ends
    loop.onFrameTimed = nullptr;
    if (frameStats) std::fclose(frameStats);
    // The scene goes before the static registries it unregisters from (cameras, canvases, styled
    // colours) and before the fonts its labels use: nothing is left for static destruction.
    engine::RoutineScheduler::Reset();
    engine::TweenManager::KillAll();
    engine::SceneManager::Reset();
    engine::files::BackgroundWriter::SetEnabled(false); // after the scene's own last saves
    engine::FontLibrary::CloseAll();
    loop.Shutdown();
    engine::AudioDevice::Close();
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    engine::CommandLine commandLine("vantor");
    engine::Options options;
    engine::AddEngineOptions(commandLine, options);
    vantor::debug::BoardViewerOptions boardViewer;
    vantor::debug::AddBoardViewerOptions(commandLine, boardViewer);
    bool demo = false;
    bool version = false;
    commandLine.AddFlag("--version", "print the game's version and exit", &version);
    commandLine.AddFlag("--demo", "show the engine demo scene instead of the game", &demo);
    vantor::application::BootOptions boot;
    vantor::application::AddBootOptions(commandLine, boot);
    vantor::debug::LevelRunnerOptions levelRunner;
    vantor::debug::AddLevelRunnerOptions(commandLine, levelRunner);
    engine::CommandLine::Result parsed = commandLine.Parse(argc, argv);
    // In a page, options come from its address: one the game cannot read is said on the page, and the
    // game starts without the address's options rather than not at all.
    if (const int fromAddress = engine::browser::AddressArgumentCount(); !parsed.ok && fromAddress > 0 && fromAddress < argc) {
        engine::browser::ShowPageNotice(parsed.message + " \u2014 the game starts without the options of the address.");
        parsed = commandLine.Parse(argc - fromAddress, argv);
    }
    if (!parsed.ok) {
        std::fprintf(stderr, "%s\n", parsed.message.c_str());
        return parsed.exitCode;
    }
    if (!parsed.positional.empty()) {
        std::fprintf(stderr, "vantor: unexpected argument \"%s\" (see vantor --help)\n", parsed.positional[0].c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(commandLine.Help().c_str(), stdout);
        return 0;
    }
    if (version) {
        std::printf("vantor %s\n", engine::ProjectVersion);
        return 0;
    }
    return Run(options, boardViewer, levelRunner, demo, boot);
}
