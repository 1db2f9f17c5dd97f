#pragma once
// The in-game menu: hint, restart, abandon, exit and close. Hint, restart and abandon ask first.
#include <functional>
#include <memory>

#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class Node;
} // namespace engine

namespace vantor::menu {

class GameScreen;

class GameMenuPopup : public spectrel::ui::Popup {
public:
    using Callback = std::function<void()>;

    GameScreen* Screen = nullptr;       // the screen that opened the menu: the hint goes to its board

    void Init(Callback exitCallback, Callback restartCallback, Callback closeCallback, bool showHint);

    void ClickHint();
    void ClickRestart();
    void ClickAbandon();
    void ClickExit();
    void ClickClose();
    void OnAndroidBack() override;

    // A copy is a fresh popup: its buttons (every copy is of Build's tree, so all five are there)
    // are found and wired again when it wakes.
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<GameMenuPopup>(); }

    // Builds the menu card under `parent`, inactive (also the template a game mode hands out).
    static GameMenuPopup* Build(engine::Node* parent);

protected:
    void Awake() override;

private:
    void Wire(const char* name, void (GameMenuPopup::*handler)());

    engine::Node* HintButton = nullptr;
    Callback exitCallback;
    Callback restartCallback;
    Callback closeCallback;
};

} // namespace vantor::menu
