#pragma once
// The bootstrap scene's starter: initialises the application and, once the bootstrap scene has
// loaded, starts the staged loading sequence.
#include "engine/scene/component.h"

namespace spectrel::ui {
class BasicLoadingWidget;
}

namespace vantor::application {

class ApplicationManager;

class Main : public engine::Component {
public:
    application::ApplicationManager* ApplicationManager = nullptr;
    spectrel::ui::BasicLoadingWidget* LoadingWidget = nullptr;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void onSceneLoaded(int buildIndex);
    int sceneLoadedHandler = -1; // id of the registered handler, -1 when none
};

} // namespace vantor::application
