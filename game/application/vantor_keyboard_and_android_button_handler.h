#pragma once
// The game's back-key rule: the first of a fixed list of checks that matches decides what the key does.
#include <functional>

#include "lib/application/keyboard_and_android_button_handler.h"

namespace vantor::application {

class VantorKeyboardAndAndroidButtonHandler : public spectrel::application::KeyboardAndAndroidButtonHandler {
public:
    // Not ready: quit. Then one call to the screen manager, which owns the rest of the rule (the
    // popup, the options, the showing screens from the topmost down, the header's back button).
    void HandleAndroidBackPressed() override;
    // Without a quit question the application quits; otherwise the question is asked.
    void HandleEscapePressed() override;
    // Switches full screen as the options' switch does (and remembers it the same way).
    void HandleFullScreenPressed() override;

    // "Leave Vantor?", set by the menus when they are built.
    std::function<void()> AskToQuit;
};

} // namespace vantor::application
