/*
 * Chooses the first screen and passes the request on to the installed menus. LaunchFirstScreen
 * gets its choice from LaunchScreen, which ranks the override above the application's settings,
 * and then calls the matching menu method. Launching without menus logs a warning instead of
 * failing, and so does initialising.
 */
#include "game/ui/vantor_screen_manager.h"

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "game/application/application_manager.h"
#include "game/data/cluster.h"
#include "game/data/data_manager.h"
#include "game/session/session_manager.h"
#include "game/session/vantor_player_session.h"
#include "lib/ui/menu_header.h"

namespace vantor::ui {

using settings::LaunchScreens;

spectrel::ui::ScreenManager* VantorScreenManager::Make(engine::Node* owner)
{
    return owner->AddComponent<VantorScreenManager>();
}

void VantorScreenManager::OnAwake()
{
    // A source that is already set is kept. The lambda looks the session up on each call, so it
    // reads 0 until a session exists and follows a later replacement.
    if (MenuHeader && !MenuHeader->XpSource)
        MenuHeader->XpSource = [] {
            auto* sessions = session::SessionManager::Instance();
            return sessions && sessions->PlayerSession ? int(sessions->PlayerSession->Xp) : 0;
        };
    ScreenManager::OnAwake();
}

bool VantorScreenManager::HasApplication() const { return application::ApplicationManager::Instance() != nullptr; }

LaunchScreens VantorScreenManager::LaunchScreen() const
{
    if (LaunchScreenOverride) return *LaunchScreenOverride;
    if (auto* app = application::ApplicationManager::Instance())
        if (auto gameSettings = app->GameSettings()) return gameSettings->LaunchScreen;
    return LaunchScreens::Default;
}

void VantorScreenManager::InitMenus()
{
    if (Menus)
        Menus->Init();
    else
        engine::Log::Warning("ScreenManager.Init: no menus installed");
}

void VantorScreenManager::LaunchFirstScreen()
{
    ILaunchMenus* menus = Menus;
    const LaunchScreens which = LaunchScreen();
    // Tested before the menus, so the board tester starts without any installed and logs no
    // warning.
    if (which == LaunchScreens::BoardTester) return;
    if (menus == nullptr) {
        engine::Log::Warning("ScreenManager.Launch: no menus installed");
        return;
    }
    switch (which) {
    case LaunchScreens::Default: menus->Launch(); break;
    case LaunchScreens::PackSelect: menus->ShowPackSelect(); break;
    case LaunchScreens::LevelSelect: {
        if (MenuHeader) MenuHeader->Show(true, true, true, 0.5f);
        // The first pack of the third cluster, for testing the middle of the campaign.
        auto* catalogue = data::DataManager::Instance();
        // The order matters: each test makes the next access valid, down to the front() calls
        // below.
        if (!catalogue || catalogue->GetClusters().size() < 3 || catalogue->GetClusters()[2]->Packs.empty() ||
            catalogue->GetClusters()[2]->Packs.front().Levels.empty()) {
            engine::Log::Warning("ScreenManager.Launch: the catalogue has no third cluster with a level");
            return;
        }
        data::Pack* pack = &catalogue->GetClusters()[2]->Packs.front();
        menus->ShowLevelSelect(pack, &pack->Levels.front(), false);
        break;
    }
    case LaunchScreens::DailyPuzzle: menus->LaunchDailyPuzzle(); break;
    case LaunchScreens::AllLevelsComplete:
        // The pointer is captured by value, so the callback does not depend on this method's
        // locals if the transition runs it later.
        Transition([menus] { menus->ShowEndSequence(); });
        break;
    case LaunchScreens::BoardTester: break;
    }
}

} // namespace vantor::ui
