#pragma once
// Watches for the back key (the Android back button arrives as Escape) and hands it to the game's rule.
#include "engine/scene/singleton_component.h"

namespace spectrel::application {

class KeyboardAndAndroidButtonHandler : public engine::SingletonComponent<KeyboardAndAndroidButtonHandler> {
public:
    virtual void HandleAndroidBackPressed() {}
    virtual void HandleEscapePressed() {}

protected:
    void Update() override;
};

} // namespace spectrel::application
