#pragma once
// Screens are shown by activating their object and hidden by deactivating it; popups are screens
// shown one at a time by the PopupManager.
#include <functional>

#include "engine/scene/component.h"

namespace spectrel::ui {

class BaseScreen : public engine::Component {
public:
    virtual void Hide();
    virtual void Show();
    // Shows this screen and hides every other screen of the scene, inactive ones included.
    void HideOtherScreens();
};

class Popup : public BaseScreen {
public:
    // The back key while this popup is current; subclasses decide what it means.
    virtual void OnAndroidBack() {}
    // Closes through the popup manager, then runs callback (when given).
    void Close(std::function<void()> callback);
};

} // namespace spectrel::ui
