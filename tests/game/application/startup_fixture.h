/*
 * Gives each start-up test a freshly reset engine and a temporary folder tree of its own. SetUp
 * points the data and asset paths into that tree, then installs a node with the game settings that
 * outlives scene changes; TearDown puts the process-wide settings back and deletes the tree.
 * Between the two, a test advances the engine with Frame and judges what happened from the
 * captured log, by position with LineIndex or by number with CountLines.
 */
#pragma once
// A private data folder, an empty content folder and the game's settings assets, for start-up tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/screen.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "game/application/application_manager.h"
#include "game/application/scenes.h"
#include "lib/application/platform_key.h"
#include "lib/settings/game_config.h"
#include "tests/support/engine_state.h"

namespace startuptest {

namespace fs = std::filesystem;

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        static int counter = 0;
        // The process id keeps test processes running side by side apart, and the counter
        // separates tests within one process: the second test of process 4711 gets
        // vantor-startup-4711-2.
        root = fs::temp_directory_path() / ("vantor-startup-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::create_directories(root / "assets");
        engine::Platform::SetPersistentDataPath((root / "data").string());
        engine::Platform::SetStreamingAssetsPath((root / "assets").string());
        // Must follow the path change, so that preferences held from an earlier folder do not
        // carry over into this test.
        engine::PlayerPrefs::Reload();
        engine::Renderer::SetScreenSize(1080, 1920);
        vantor::application::ApplicationManager::SetPlatformResourceSource([] { return std::string("Windows"); });
        gameConfig = vantor::application::MakeGameConfig();
        auto* configNode = engine::Node::Create("GameConfigManager");
        // Start-up loads scenes, and an ordinary node would go away with the scene it was created
        // in.
        engine::SceneManager::DontDestroyOnLoad(configNode);
        configNode->AddComponent<spectrel::settings::GameConfigManager>()->GameSettingsProviderAsset = gameConfig;
    }
    void TearDown() override
    {
        Reset();
        vantor::application::ApplicationManager::SetPlatformResourceSource(nullptr);
        spectrel::application::SetActivePlatformKey(spectrel::application::PlatformKey::Unspecified);
        // SetUp does not touch this switch; turning it on here undoes a change made while the test
        // ran.
        engine::Log::SetEnabled(true);
        engine::Log::SetCapture(false);
        engine::Platform::Reset();
        engine::PlayerPrefs::Reload();
        std::error_code ec;
        // The error_code overload reports a failed delete through ec instead of throwing out of
        // TearDown.
        fs::remove_all(root, ec);
    }
    static void Reset()
    {
        engine::testing::ResetEngineState();
        engine::Screen::Reset();
        engine::Platform::ClearQuitRequest();
    }
    void Frame()
    {
        engine::StepFrame(1.0f / 60);
        engine::FinishFrame();
    }
    // Index of the first captured line equal to text, or -1.
    static int LineIndex(const std::string& text)
    {
        // Compares whole messages, not parts of them. When two indices are compared to prove an
        // order, check for -1 first, because a missing line would otherwise count as the earliest.
        const auto& lines = engine::Log::Captured();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].message == text) return int(i);
        return -1;
    }
    static int CountLines(const std::string& text)
    {
        int n = 0;
        for (const auto& line : engine::Log::Captured())
            if (line.message == text) ++n;
        return n;
    }

    fs::path root;
    std::shared_ptr<spectrel::settings::GameConfig> gameConfig;
};

} // namespace startuptest
