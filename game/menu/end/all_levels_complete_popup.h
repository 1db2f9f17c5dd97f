#pragma once
// The campaign's closing popup, offering to start again.
#include <functional>

#include "engine/routine/routine.h"
#include "lib/ui/base_screen.h"

namespace engine {
class CanvasGroup;
class Label;
class Node;
} // namespace engine

namespace vantor::menu::end {

class AllLevelsCompletePopup : public spectrel::ui::BaseScreen {
public:
    // Wired by the menus: the title, or the campaign again from nothing.
    std::function<void()> ContinueAction, RestartAction;

    void Show() override;
    void OnYes();
    void OnNo();
    spectrel::ui::ScreenMusic Music() const override { return score; }
    // Makes every widget below; none is ever missing afterwards.
    static AllLevelsCompletePopup* Build(engine::Node* parent);

private:
    engine::CanvasGroup* MasterFader = nullptr;
    engine::CanvasGroup* PopupFader = nullptr; // takes touches only while its buttons answer
    engine::Label* PopupTitle = nullptr;
    engine::Label* PopupBody = nullptr;
    int PopupStep = 1;
    spectrel::ui::ScreenMusic score; // what plays goes on until the last yes

    engine::Routine yes();
    engine::Routine finalFade(bool restart);
};

} // namespace vantor::menu::end
