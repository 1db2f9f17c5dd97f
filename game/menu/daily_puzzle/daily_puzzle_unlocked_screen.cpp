/*
 * Builds a still announcement with two buttons, whose presses are passed to the onCancel and
 * onConfirm callbacks. It does not hide itself or change screens: what follows a press is up to
 * whoever sets them.
 */
#include "game/menu/daily_puzzle/daily_puzzle_unlocked_screen.h"

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "game/menu/daily_puzzle/daily_widgets.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::daily {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

DailyPuzzleUnlockedScreen* DailyPuzzleUnlockedScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("DailyPuzzleUnlockedScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<DailyPuzzleUnlockedScreen>();
    AddRadial(root);
    Node* textBlock = UiFactory::Anchored("TextBlock", root, {0.5f, 0}, {940, 400}, {0, 500});
    AddFittedText(textBlock, "Title", {0.5f, 1}, {940, 140}, {0, 0}, 90, ManagedColorKey::Hilite, "daily_unlocked_title");
    AddFittedText(textBlock, "Body", {0.5f, 0}, {940, 240}, {0, 0}, 54, ManagedColorKey::Fg, "daily_unlocked_body");
    // The two buttons are 400 wide with centres at -230 and 230, which leaves a gap of 60 between
    // them.
    engine::Button* later = AddBottomButton("LaterButton", root, {400, 140}, 300, ManagedColorKey::Deco, ManagedColorKey::Fg,
                                            "daily_unlocked_later", -230);
    later->onClick.Add([screen] {
        // Looked up at the press, not at the build, so the callback may be set or replaced later;
        // while empty, the press does nothing.
        if (screen->onCancel) screen->onCancel();
    });
    engine::Button* go = AddBottomButton("ConfirmButton", root, {400, 140}, 300, ManagedColorKey::Hilite, ManagedColorKey::Bg,
                                         "daily_unlocked_go", 230);
    go->onClick.Add([screen] {
        if (screen->onConfirm) screen->onConfirm();
    });
    return screen;
}

} // namespace vantor::menu::daily
