#pragma once
// The menu canvas on a headless 540 x 960 phone screen, with a small English text set loaded, and
// frames stepped by hand the way the game loop runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/app/frame.h"
#include "engine/content/archive_writer.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "lib/application/content_manager.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/ui/base_screen.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/ui_factory.h"
#include "tests/support/engine_state.h"

namespace spectrel::ui::testing {

class MenuFixture : public ::testing::Test {
protected:
    static constexpr int Width = 540;
    static constexpr int Height = 960;
    static constexpr float Dt = 1.0f / 60;

    std::filesystem::path folder;
    MenuCanvas menu;

    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        ASSERT_TRUE(engine::Renderer::InitHeadless(Width, Height));
        engine::Input::SetWindowMetrics(Width, Height, Width, Height);
        LoadTexts();
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Renderer::Shutdown();
        engine::Renderer::SetScreenSize(540, 960);
        engine::Platform::Reset();
        engine::Log::SetCapture(false);
        engine::Log::SetEchoToStderr(true);
        std::filesystem::remove_all(folder);
    }

    // A "localisation" archive with the English set, loaded through the real managers.
    void LoadTexts()
    {
        folder = std::filesystem::temp_directory_path() / ("vantor_ui_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        nlohmann::ordered_json set = {
            {"Language", "enUK"},
            {"StringValues",
             nlohmann::ordered_json::array({
                 {{"Key", "popup_hint_title"}, {"Value", "Need a hint?"}, {"Type", "popup"}},
                 {{"Key", "popup_hint_body"}, {"Value", "One tile will be put back in its place."}, {"Type", "popup"}},
                 {{"Key", "popup_ok"}, {"Value", "Ok"}, {"Type", "popup"}},
                 {{"Key", "popup_cancel"}, {"Value", "Cancel"}, {"Type", "popup"}},
                 {{"Key", "popup_continue"}, {"Value", "Continue"}, {"Type", "popup"}},
             })}};
        engine::ArchiveWriter writer;
        writer.AddText("LocalisedText/enUK.json", set.dump());
        ASSERT_TRUE(writer.Write((folder / "localisation").string()));
        engine::Platform::SetStreamingAssetsPath(folder.string());
        engine::Node* root = engine::Node::Create("Managers");
        root->AddComponent<application::ContentManager>();
        auto* texts = root->AddComponent<localisation::LocalisationManager>();
        texts->SystemLocaleSource = [] { return "en_GB"; };
        engine::RoutineHandle loading = texts->StartRoutine(texts->Init());
        for (int i = 0; i < 20 && loading.IsRunning(); ++i) Frame();
        ASSERT_FALSE(loading.IsRunning());
        ASSERT_EQ(texts->GetValueByKey("popup_hint_title"), "Need a hint?");
    }

    // Builds and wakes the menu canvas; `addScreens` runs before waking, as a scene builder would.
    template <typename F>
    void BuildMenu(F addScreens)
    {
        menu = MenuCanvas::Build();
        addScreens(menu.ScreensContainer);
        menu.Activate();
    }
    void BuildMenu()
    {
        BuildMenu([](engine::Node*) {});
    }

    // A full-screen screen with a button in its middle that counts clicks.
    static BaseScreen* AddScreen(engine::Node* container, const std::string& name, int* clicks)
    {
        engine::Node* n = UiFactory::Stretch(name, container);
        auto* screen = n->AddComponent<BaseScreen>();
        engine::Node* b = UiFactory::Anchored("Button", n, {0.5f, 0.5f}, {400, 200});
        b->AddComponent<engine::Image>();
        b->AddComponent<engine::Button>()->onClick.Add([clicks] { ++*clicks; });
        return screen;
    }

    // One frame as the game loop runs it: input, interface dispatch, logic, drawing, end of frame.
    static void Frame()
    {
        engine::Input::BeginFrame();
        engine::EventSystem::Process();
        engine::StepFrame(Dt);
        engine::Renderer::DrawFrame();
        engine::FinishFrame();
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until `seconds` more of game time have passed.
    static void RunFor(float seconds)
    {
        const float end = engine::Time::time + seconds - Dt * 0.5f;
        while (engine::Time::time < end) Frame();
    }
    // A mouse click at a screen point (pixels, y up), over two frames.
    static void Tap(engine::Vector2 p)
    {
        engine::Input::InjectMouseButton(0, true, p);
        Frame();
        engine::Input::InjectMouseButton(0, false, p);
        Frame();
    }
    static engine::Vector2 Centre() { return {Width * 0.5f, Height * 0.5f}; }
};

} // namespace spectrel::ui::testing
