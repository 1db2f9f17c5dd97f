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

namespace spectrel::localisation {
class LocalisedTextBehaviour;
}
namespace vantor::data {
struct Pack;
}

namespace vantor::menu {

class PackOpenScreen : public spectrel::ui::BaseScreen {
public:
    // Its opening or switching animation holds the input.
    bool IsBusy() const override { return InputBlocker->activeInHierarchy(); }

    void Init(data::Pack* pack);
    // Opens the pack in the session and hands over to the menus.
    void OnClickNext();
    // The pack opened: on to its first level or its list, as the menus decide.
    std::function<void(data::Pack*)> NextAction;
    data::Pack* CurrentPack() const { return pack; }
    // A hush for the ceremony, then the pack's cluster track fading in before the next button.
    spectrel::ui::ScreenMusic Music() const override { return score; }

    // Makes every widget below; none is ever missing afterwards.
    static PackOpenScreen* Build(engine::Node* parent);

private:
    engine::Node* InputBlocker = nullptr;
    engine::Image* Icon = nullptr;
    engine::Label* Title = nullptr;
    spectrel::localisation::LocalisedTextBehaviour* TitleText = nullptr;
    engine::Image* Radial = nullptr;
    engine::CanvasGroup* NextFader = nullptr;

    engine::Routine doCeremony();
    data::Pack* pack = nullptr;
    spectrel::ui::ScreenMusic score;
};

} // namespace vantor::menu
