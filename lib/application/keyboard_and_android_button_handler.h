#pragma once
// Watches for the back key (the Android back button arrives as Escape) and the full-screen keys, and
// hands them to the game's rule.
#include "engine/scene/singleton_component.h"

namespace spectrel::application {

class KeyboardAndAndroidButtonHandler : public engine::SingletonComponent<KeyboardAndAndroidButtonHandler> {
public:
    virtual void HandleAndroidBackPressed() {}
    virtual void HandleEscapePressed() {}
    // F11 or Alt+Enter, the desktop's keys for full screen.
    virtual void HandleFullScreenPressed() {}

protected:
    void Update() override;
};

} // namespace spectrel::application
