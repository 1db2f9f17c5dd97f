/*
 * Starts the application in two steps: Awake subscribes to scene loads and runs Init, and the load
 * event for build index 0 then hands the loading widget to StartLoading. OnDisable ends the
 * subscription.
 */
#include "game/application/main.h"

#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "game/application/application_manager.h"

namespace vantor::application {

void Main::Awake()
{
    // Removed first so that the handler is registered exactly once.
    if (sceneLoadedHandler >= 0) engine::SceneManager::sceneLoaded().Remove(sceneLoadedHandler);
    // The callback holds a raw this, so it does nothing once the lifetime token has expired.
    std::weak_ptr<void> alive = Lifetime();
    sceneLoadedHandler = engine::SceneManager::sceneLoaded().Add([this, alive](int buildIndex) {
        if (!alive.expired()) onSceneLoaded(buildIndex);
    });
    if (ApplicationManager == nullptr) ApplicationManager = application::ApplicationManager::Instance();
    if (ApplicationManager != nullptr)
        ApplicationManager->Init();
    else
        engine::Log::Error("Main: no ApplicationManager to start");
}

void Main::OnDisable()
{
    if (sceneLoadedHandler >= 0) engine::SceneManager::sceneLoaded().Remove(sceneLoadedHandler);
    sceneLoadedHandler = -1;
}

void Main::onSceneLoaded(int buildIndex)
{
    // Index 1, the menu scene, must not start the loading sequence again.
    if (buildIndex != 0) return;
    engine::Log::Info("---Loaded bootstrap---");
    if (ApplicationManager != nullptr) ApplicationManager->StartLoading(LoadingWidget);
}

} // namespace vantor::application
