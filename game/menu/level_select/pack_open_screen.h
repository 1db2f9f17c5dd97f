#pragma once
// The short ceremony when a pack is opened for the first time: its icon, its title and next.
#include <functional>

#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class Node;
} // namespace engine

namespace vantor::data {
struct Pack;
}

namespace vantor::menu {

class PackOpenScreen : public spectrel::ui::BaseScreen {
public:
    engine::Node* InputBlocker = nullptr;
    // Its opening or switching animation holds the input.
    bool IsBusy() const override { return InputBlocker->activeInHierarchy(); }
    engine::Image* Icon = nullptr;
    engine::Label* Title = nullptr;
    engine::Image* Radial = nullptr;
    engine::Button* NextButton = nullptr;
    engine::CanvasGroup* Content = nullptr;

    void Init(data::Pack* pack);
    // Opens the pack in the session and hands over to the menus.
    void OnClickNext();
    // The pack opened: on to its first level or its list, as the menus decide.
    std::function<void(data::Pack*)> NextAction;
    data::Pack* CurrentPack() const { return pack; }
    // A hush for the ceremony, then the pack's cluster track fading in before the next button.
    spectrel::ui::ScreenMusic Music() const override { return score; }

    static PackOpenScreen* Build(engine::Node* parent);

private:
    engine::Routine doCeremony();
    data::Pack* pack = nullptr;
    spectrel::ui::ScreenMusic score;
};

} // namespace vantor::menu
