#pragma once
// Builds the menu scene's interface: one canvas (1080 x 1920 reference, matching height so any
// window shape works) holding the screens and the header (inside a content node that the safe
// area may shrink), then over the whole screen the popup layer, the screen cover and the shared
// input blocker, in that drawing order.
#include "lib/ui/screen_manager.h"

namespace engine {
class Canvas;
class Node;
} // namespace engine

namespace spectrel::ui {

class StyleManager;

struct MenuCanvas {
    engine::Node* Root = nullptr;              // inactive until Activate
    engine::Canvas* Canvas = nullptr;
    engine::Node* Content = nullptr;           // the screens and the header: what the safe area fits
    engine::Node* ScreensContainer = nullptr;  // add screens here before Activate
    ui::ScreenManager* ScreenManager = nullptr;
    ui::PopupManager* PopupManager = nullptr;
    ui::MenuHeader* MenuHeader = nullptr;

    // Builds the tree under a new inactive root; the screen manager is made by `makeManager`
    // (the game passes its own), or is a plain ScreenManager. A StyleManager with the default
    // theme is created first when the scene has none.
    static MenuCanvas Build(ui::ScreenManager* (*makeManager)(engine::Node* owner) = nullptr);
    // Wakes the tree: the screen manager collects the screens and hides them.
    void Activate() const;
};

} // namespace spectrel::ui
