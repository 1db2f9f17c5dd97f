/*
 * Switches screens by toggling their nodes' active state, and passes popup closing on to the
 * shared PopupManager.
 */
#include "lib/ui/base_screen.h"

#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/ui/input_block.h"
#include "lib/ui/popup_manager.h"

namespace spectrel::ui {

// Calling this on a screen already active leaves its input blocks alone, so an animation still
// running keeps its hold.
void BaseScreen::Show()
{
    if (!node()) return;
    // A screen shown again starts unblocked, whatever its last visit was cut short in.
    if (!node()->activeSelf())
        for (InputBlock* block : node()->GetComponentsInChildren<InputBlock>(true)) block->Reset();
    node()->SetActive(true);
}

void BaseScreen::Hide()
{
    if (node()) node()->SetActive(false);
}

void BaseScreen::HideOtherScreens()
{
    // Gathered before any switching, since the virtual Show and Hide may run code that alters the
    // nodes being walked.
    std::vector<BaseScreen*> screens;
    for (const auto& root : engine::SceneManager::Roots())
        for (BaseScreen* screen : root->GetComponentsInChildren<BaseScreen>(true)) screens.push_back(screen);
    for (BaseScreen* screen : screens) {
        if (screen == this)
            screen->Show();
        else
            screen->Hide();
    }
}

void Popup::Close(std::function<void()> callback)
{
    if (PopupManager* manager = PopupManager::Instance()) manager->Close(std::move(callback));
}

// Needs an attached node, unlike Show and Hide; the reference is valid only while that node lives.
const std::string& BaseScreen::ScreenName() const { return node()->name; }

} // namespace spectrel::ui
