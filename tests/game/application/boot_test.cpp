// The real start-up over the generated content: bootstrap scene to the menu scene, ready for the first screen.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/screen.h"
#include "game/application/application_manager.h"
#include "game/menu/game_screen/game_screen.h"
#include "game/session/session_manager.h"
#include "game/ui/loading_widget.h"
#include "lib/application/keyboard_and_android_button_handler.h"
#include "lib/application/safe_area.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/game_manager.h"
#include "lib/ui/screen_manager.h"
#include "tests/game/application/startup_fixture.h"

namespace {

using vantor::application::ApplicationManager;

class BootTest : public startuptest::StartupFixture {
protected:
    void SetUp() override
    {
        const std::string folder = std::string(VANTOR_BIN_DIR) + "/StreamingAssets";
        if (!startuptest::fs::exists(folder + "/gamecontent.zip")) GTEST_SKIP() << "content not generated in " << folder;
        StartupFixture::SetUp();
        engine::SceneManager::Reset(); // the scenes bring their own settings
        engine::Platform::SetStreamingAssetsPath(folder);
    }
};

TEST_F(BootTest, BootstrapLoadsTheMenuSceneAndGetsReady)
{
    vantor::application::RegisterScenes();
    engine::SceneManager::LoadScene(int(vantor::application::SceneId::Bootstrap));
    ApplicationManager* app = ApplicationManager::Instance();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->PlatformKey, spectrel::application::PlatformKey::Windows);

    int frames = 0;
    for (; frames < 600 && !app->IsReady; ++frames) Frame();
    ASSERT_TRUE(app->IsReady) << "not ready after " << frames << " frames";

    // The persistent managers made it across; the menu scene brought its own.
    EXPECT_EQ(engine::SceneManager::ActiveSceneBuildIndex(), 1);
    EXPECT_EQ(ApplicationManager::Instance(), app);
    ASSERT_NE(vantor::session::SessionManager::Instance(), nullptr);
    EXPECT_NE(vantor::session::SessionManager::Instance()->PlayerSession, nullptr);
    EXPECT_NE(spectrel::application::KeyboardAndAndroidButtonHandler::Instance(), nullptr);
    EXPECT_NE(spectrel::application::SafeArea::Instance(), nullptr);
    EXPECT_NE(spectrel::ui::ScreenManager::Instance(), nullptr);
    EXPECT_NE(spectrel::game::GameManager::Instance(), nullptr);
    EXPECT_EQ(engine::SceneManager::FindNode("Main"), nullptr);

    // Loaded once: the menu scene's load event does not start the sequence again.
    EXPECT_EQ(CountLines("---Loaded bootstrap---"), 1);
    const std::vector<std::string> stages = {"LoadingWidget (0) Platform", "LoadingWidget (1) Session",
                                             "LoadingWidget (2) Localisation", "LoadingWidget (3) Data",
                                             "LoadingWidget (4) Scene", "LoadingWidget (5) Audio",
                                             "LoadingWidget (6) Monetization"};
    int previous = LineIndex("---Loaded bootstrap---");
    for (const std::string& stage : stages) {
        EXPECT_EQ(CountLines(stage), 1) << stage;
        EXPECT_GT(LineIndex(stage), previous) << stage;
        previous = LineIndex(stage);
    }
    // The "Audio" stage loaded every track and effect of the generated archive, then the session's switches.
    auto* audio = spectrel::audio::AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->Music.size(), audio->MusicNames.size());
    for (size_t i = 0; i < audio->Music.size(); ++i) EXPECT_NE(audio->Music[i], nullptr) << audio->MusicNames[i];
    EXPECT_NE(audio->TitleMusic(), nullptr);
    for (const auto& sfx : audio->Sfx) EXPECT_NE(sfx.AudioClip, nullptr) << sfx.Id;
    float master = 1;
    ASSERT_TRUE(audio->AudioMixer->GetFloat("MasterVolume", master));
    EXPECT_EQ(master, vantor::session::SessionManager::Instance()->PlayerSession->SoundMuted ? -80 : 0);
    // A desktop build starts windowed at the size it was given (full screen was never chosen), and the
    // safe area is fitted to that after the menu scene has loaded.
    const std::string dimensions = "Screen dimensions=" + std::to_string(engine::Screen::width()) + " x " +
                                   std::to_string(engine::Screen::height());
    EXPECT_GT(LineIndex(dimensions), LineIndex("LoadingWidget (4) Scene")) << dimensions;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IsFullScreen", -1), 0);

    // The loading widget is gone from view once the first screen is up.
    engine::Node* widget = engine::SceneManager::FindNode("LoadingWidget");
    EXPECT_EQ(widget, nullptr); // FindNode sees active nodes only
}

TEST_F(BootTest, BackKeyQuitsWhileLoading)
{
    vantor::application::RegisterScenes();
    engine::SceneManager::LoadScene(int(vantor::application::SceneId::Bootstrap));
    Frame();
    ASSERT_FALSE(ApplicationManager::Instance()->IsReady);
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    engine::Input::BeginFrame();
    Frame();
    EXPECT_TRUE(engine::Platform::QuitRequested());
}

} // namespace
