#pragma once
// The game's back-key rule: the first of a fixed list of checks that matches decides what the key does.
#include "lib/application/keyboard_and_android_button_handler.h"

namespace vantor::application {

// What the back key asks of the menus; the menu manager implements it and installs itself.
class IBackKeyMenus {
public:
    virtual ~IBackKeyMenus() = default;
    virtual bool IsOptionsScreenOpen() = 0;
    virtual void CloseOptionsScreen() = 0;
    virtual bool IsTitleScreenShowing() = 0;
    virtual bool IsClusterCutsceneActive() = 0; // the pack-select screen's cluster cut-scene
    virtual void OnCutsceneNext() = 0;
    virtual bool IsGameScreenShowing() = 0;
    virtual void OpenGameMenu() = 0;
    virtual void ShowQuitPopup() = 0;

    // None until the menus are installed.
    static IBackKeyMenus* Instance() { return slot(); }
    static void SetInstance(IBackKeyMenus* menus) { slot() = menus; }

private:
    static IBackKeyMenus*& slot()
    {
        static IBackKeyMenus* instance = nullptr;
        return instance;
    }
};

class VantorKeyboardAndAndroidButtonHandler : public spectrel::application::KeyboardAndAndroidButtonHandler {
public:
    void HandleAndroidBackPressed() override;
    // Without menus the application quits; otherwise the menu's quit popup is shown.
    void HandleEscapePressed() override;
    // Switches full screen as the options' switch does (and remembers it the same way).
    void HandleFullScreenPressed() override;
};

} // namespace vantor::application
