/*
 * Plays the closing ceremony, then offers one button that leaves the daily puzzles. Build makes
 * the widgets under an inactive root; Show starts the timeline routine, which opens the radial,
 * waits, and brings in Next. IsBusy reads the button's interactable flag, so enabling the button
 * is also what ends the busy state.
 */
#include "game/menu/daily_puzzle/daily_puzzle_all_complete_screen.h"

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/daily_puzzle/daily_widgets.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::daily {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

void DailyPuzzleAllCompleteScreen::Show()
{
    BaseScreen::Show();
    // An earlier timeline still running could enable Next in the middle of the new ceremony.
    StopRoutine(running);
    running = StartRoutine(timeline());
}

engine::Routine DailyPuzzleAllCompleteScreen::timeline()
{
    co_await OpenRadial(this, Radial, NextButton, NextFader);
    co_await engine::Wait::Seconds(3.3f);
    // The fade is not awaited, so Next can be pressed while it is still appearing.
    NextFader->Fade(1, 0.5f);
    NextButton->interactable = true;
}

void DailyPuzzleAllCompleteScreen::Update() { TurnRadial(Radial); }

// A hidden screen is not busy, whatever state its button was left in.
bool DailyPuzzleAllCompleteScreen::IsBusy() const { return node()->activeInHierarchy() && !NextButton->interactable; }

void DailyPuzzleAllCompleteScreen::OnClickNext()
{
    if (Menu()) Menu()->LeaveDailyPuzzle();
}

DailyPuzzleAllCompleteScreen* DailyPuzzleAllCompleteScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("DailyPuzzleAllCompleteScreen", parent);
    // Inactive from the start, so the screen stays hidden until it is shown.
    root->SetActive(false);
    auto* screen = root->AddComponent<DailyPuzzleAllCompleteScreen>();
    screen->Radial = AddRadial(root);
    Node* textBlock = UiFactory::Anchored("TextBlock", root, {0.5f, 0}, {940, 360}, {0, 560});
    AddFittedText(textBlock, "Title", {0.5f, 1}, {940, 130}, {0, 0}, spectrel::ui::Type::Title, ManagedColorKey::Hilite, "daily_complete_title");
    AddFittedText(textBlock, "Body", {0.5f, 0}, {940, 220}, {0, 0}, spectrel::ui::Type::Subheading, ManagedColorKey::Fg, "daily_complete_body");
    engine::Button* next = AddBottomButton("NextButton", root, {560, 150}, 330, ManagedColorKey::Hilite, ManagedColorKey::Bg,
                                           "menu_next");
    next->onClick.Add([screen] { screen->OnClickNext(); });
    screen->NextButton = next;
    screen->NextFader = UiFactory::Group(next->node());
    return screen;
}

} // namespace vantor::menu::daily
