#pragma once
// The strip at the top of the menus: a back button, the player's experience and a thin divider.
#include <functional>
#include <map>

#include "engine/scene/component.h"
#include "engine/tween/tween.h"

namespace engine {
class Button;
class CanvasGroup;
class Label;
class Node;
} // namespace engine

namespace spectrel::ui {

class MenuHeader : public engine::Component {
public:
    engine::CanvasGroup* CanvasGroup = nullptr;
    engine::Button* BackButton = nullptr;
    engine::Node* XpCounter = nullptr;
    engine::Label* XpLabel = nullptr;
    engine::Node* DecoDivider = nullptr;
    // The player's experience; the game points it at its session.
    std::function<int()> XpSource;

    bool IsShowing() const { return isShowing; }

    void Show(bool showBack, bool showXp, bool showDecoDivider, float fadeDuration);
    // Fades out and stops taking touches; the object stays active.
    void Hide();
    void SetBackButtonAction(std::function<void()> buttonAction);
    void SetBackButtonVisible(bool visible);
    void SetXpVisible(bool visible);
    void UpdateXp();
    void UpdateXp(int value);
    // Presses the back button when it is shown.
    void ForceBack();

    // Builds the header strip across the top of parent.
    static MenuHeader* Build(engine::Node* parent);

private:
    void setElementVisible(engine::Node* element, bool visible);

    engine::Tween uiFade;
    bool isShowing = false;
    struct ElementFade {
        engine::Tween fade;
        bool visible = false;
    };
    std::map<engine::Node*, ElementFade> elementFades; // the state each element is heading for
};

} // namespace spectrel::ui
