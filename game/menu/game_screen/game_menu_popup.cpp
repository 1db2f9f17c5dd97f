/*
 * Builds the in-game menu card and turns its buttons into the three callbacks that the opener
 * hands to Init. Resume and exit close the popup and run their callback directly; hint, restart
 * and abandon close it first and then put up a question whose answer picks the callback. Buttons
 * are found by their names under the card, so a copy of the built tree can wire itself when it
 * wakes.
 */
#include "game/menu/game_screen/game_menu_popup.h"

#include <algorithm>

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/menu/game_screen/game_screen.h"
#include "game/menu/i_menu_manager.h"
#include "lib/game/game_manager.h"
#include "lib/game/i_game_helper.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

namespace {

constexpr const char* ButtonsPath = "Card/Buttons/";
constexpr float ButtonHeight = 120, ButtonGap = 36, CardPad = 70;

// Stacks the shown buttons from the top of the card without gaps and fits the card to them, so a
// hidden button leaves no hole.
void StackButtons(Node* popup)
{
    Node* card = popup->Find("Card");
    Node* buttons = card->Find("Buttons");
    int shown = 0;
    for (const auto& child : buttons->children()) {
        // Build calls this under an inactive root, so a button's own flag is what counts;
        // activeInHierarchy would be false for all of them.
        if (!child->activeSelf()) continue;
        // Tops lie 156 apart: the first button sits 70 below the card's top, the second 226, the
        // third 382.
        UiFactory::Rect(child.get())->SetAnchoredPosition({0, -(CardPad + float(shown) * (ButtonHeight + ButtonGap))});
        ++shown;
    }
    auto* rect = UiFactory::Rect(card);
    // Five buttons give 5 * 120 + 4 * 36 + 140 = 884, four give 728. The max keeps the gap count
    // from going to -1 when none is shown.
    rect->sizeDelta = {rect->sizeDelta.x, float(shown) * ButtonHeight + float(std::max(shown - 1, 0)) * ButtonGap + 2 * CardPad};
}

spectrel::ui::PopupManager* Popups() { return spectrel::ui::PopupManager::Instance(); }


} // namespace

void GameMenuPopup::Awake()
{
    HintButton = node()->Find(std::string(ButtonsPath) + "HintButton");
    Wire("ResumeButton", &GameMenuPopup::ClickClose);
    Wire("HintButton", &GameMenuPopup::ClickHint);
    Wire("RestartButton", &GameMenuPopup::ClickRestart);
    Wire("AbandonButton", &GameMenuPopup::ClickAbandon);
    Wire("ExitButton", &GameMenuPopup::ClickExit);
}

void GameMenuPopup::Wire(const char* name, void (GameMenuPopup::*handler)())
{
    auto* control = node()->Find(std::string(ButtonsPath) + name)->GetComponent<engine::Button>();
    // Whatever the list held before is dropped, so one tap calls one handler once.
    control->onClick.Clear();
    control->onClick.Add([this, handler] { (this->*handler)(); });
}

void GameMenuPopup::Init(Callback exit, Callback restart, Callback close, bool showHint)
{
    exitCallback = std::move(exit);
    restartCallback = std::move(restart);
    closeCallback = std::move(close);
    // Init may come before the copy has woken.
    if (!HintButton) HintButton = node()->Find(std::string(ButtonsPath) + "HintButton");
    // Must come before the stacking, which counts the buttons that are active.
    HintButton->SetActive(showHint);
    StackButtons(node());
}

void GameMenuPopup::ClickHint()
{
    // The menu paused a timed mode's clock: whichever way the hint question is answered, the player
    // is back on the board and the clock runs again.
    Callback resume = closeCallback;
    // Callback and screen are copied into locals because the question is answered after this popup
    // has closed; the lambdas hold no pointer to the popup itself.
    GameScreen* screen = Screen;
    Close([resume, screen] {
        if (!Popups()) {
            // Without a popup manager nothing can be asked, so the game just resumes instead of
            // staying paused.
            if (resume) resume();
            return;
        }
        Popups()->Show("popup_hint_title", "popup_hint_body", [screen, resume] {
            if (resume) resume();
            if (screen) screen->OnGiveHint();
        }, resume);
    });
}

void GameMenuPopup::ClickRestart()
{
    // A yes runs the restart alone; a no runs the close callback, the same one the resume button
    // uses.
    Callback confirm = restartCallback, cancel = closeCallback;
    Close([confirm, cancel] {
        if (Popups()) Popups()->Show("popup_game_restart", "popup_game_restart_body", confirm, cancel);
    });
}

void GameMenuPopup::ClickAbandon()
{
    // Abandon and exit share exitCallback; the difference is that abandon asks first.
    Callback confirm = exitCallback, cancel = closeCallback;
    Close([confirm, cancel] {
        if (Popups()) Popups()->Show("popup_game_abandon", "popup_game_abandon_body", confirm, cancel);
    });
}

void GameMenuPopup::ClickExit()
{
    auto* manager = spectrel::game::GameManager::Instance();
    // The mode's own UI is hidden at once, before the popup has closed and the exit callback runs.
    if (manager && manager->GameHelper) manager->GameHelper->ShowUI(false);
    Close(exitCallback);
}

void GameMenuPopup::ClickClose() { Close(closeCallback); }

void GameMenuPopup::OnAndroidBack() { ClickClose(); }

GameMenuPopup* GameMenuPopup::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("GameMenuPopup", parent);
    root->SetActive(false);

    struct Entry {
        const char* name;
        const char* key;
        ManagedColorKey fill, caption;
    };
    // The order here is the order on the card, since StackButtons walks the children as they were
    // added.
    const Entry entries[] = {
        {"ResumeButton", "menu_resume", ManagedColorKey::Hilite, ManagedColorKey::Bg},
        {"HintButton", "menu_hint", ManagedColorKey::Deco, ManagedColorKey::Fg},
        {"RestartButton", "menu_restart", ManagedColorKey::Deco, ManagedColorKey::Fg},
        {"AbandonButton", "menu_abandon", ManagedColorKey::Deco, ManagedColorKey::Fg},
        {"ExitButton", "menu_back", ManagedColorKey::Deco, ManagedColorKey::Fg},
    };
    // The height of 0 is a placeholder that StackButtons fills in below; the width of 760 stays.
    Node* card = UiFactory::Anchored("Card", root, {0.5f, 0.5f}, {760, 0});
    UiFactory::AddCard(card);
    Node* buttons = UiFactory::Stretch("Buttons", card);
    for (const Entry& entry : entries) {
        engine::Button* button =
            UiFactory::AddButton(entry.name, buttons, {600, ButtonHeight}, entry.fill, entry.caption, entry.key);
        auto* rect = UiFactory::Rect(button->node());
        // Anchor and pivot at the top centre make the offsets in StackButtons run from the card's
        // top edge to the button's top edge.
        rect->anchorMin = rect->anchorMax = {0.5f, 1};
        rect->pivot = {0.5f, 1};
    }
    StackButtons(root);
    // Awake wires the buttons when the popup first wakes; templates stay asleep.
    return root->AddComponent<GameMenuPopup>();
}

} // namespace vantor::menu
