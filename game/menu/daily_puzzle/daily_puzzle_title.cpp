/*
 * Plays a timed opening in which the radial grows, the text fades in and Next becomes usable, then
 * leads on to the select screen. Show restarts the timeline through its handle, and both buttons
 * stop it before they hand over. The timeline also drives two things read from outside: score,
 * which Music returns, and the Next button's interactable flag, on which IsBusy depends.
 */
#include "game/menu/daily_puzzle/daily_puzzle_title.h"

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/daily_puzzle/daily_widgets.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "lib/privacy/analytics_event_base.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/screen_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::daily {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

void DailyPuzzleTitle::Show()
{
    BaseScreen::Show();
    score = spectrel::ui::ScreenMusic::Hush(15);
    StopRoutine(running);
    running = StartRoutine(timeline());
}

engine::Routine DailyPuzzleTitle::timeline()
{
    session::DailyPuzzleState* state = Menu() ? Menu()->State() : nullptr;
    const bool hasSeen = state && state->HasSeenADivination;
    // Skip is offered only to a player who has already revealed a divination; with no state it
    // stays hidden.
    SetShown(SkipButton->node(), hasSeen);
    SkipFader->alpha = 0.3f;
    TextFader->alpha = 0;
    // OpenRadial also hides Next and makes it not interactable, which is why neither is reset
    // here.
    co_await OpenRadial(this, Radial, NextButton, NextFader);
    co_await engine::Wait::Seconds(4.3f);
    TextFader->Fade(1, 0.5f);
    score = spectrel::ui::ScreenMusic::Track(DailyPuzzleMenuMananger::MusicIndex, 5);
    co_await engine::Wait::Seconds(2);
    NextFader->Fade(1, 0.5f);
    // Comes 8 s into the timeline: 1.5 + 0.2 in OpenRadial, then 4.3 and 2 here. From now on
    // IsBusy is false even without Skip.
    NextButton->interactable = true;
    if (auto* screens = spectrel::ui::ScreenManager::Instance(); screens && screens->MenuHeader)
        screens->MenuHeader->Show(true, false, true, 0.5f);
    co_await engine::Wait::Seconds(2);
    // Skip rises from 0.3 to 0.6 and so stays fainter than Next.
    SkipFader->Fade(0.6f, 0.5f);
}

void DailyPuzzleTitle::Update() { TurnRadial(Radial); }

bool DailyPuzzleTitle::IsBusy() const
{
    // With Skip shown the screen never holds the input; without it, the hold lasts until Next is
    // interactable.
    return node()->activeInHierarchy() && !NextButton->interactable && !SkipButton->node()->activeSelf();
}

void DailyPuzzleTitle::OnStart()
{
    StopRoutine(running);
    spectrel::privacy::AnalyticsEventBase::Instance().ScreenVisit("DailyPuzzleTitle", "didNotSkip");
    if (Menu()) Menu()->ShowDailyPuzzleSelect(false);
}

void DailyPuzzleTitle::OnSkip()
{
    // Skip can be pressed early, with much of the timeline still to come: left running, it would
    // go on to change the score and show the menu header after the player has moved on.
    StopRoutine(running);
    spectrel::privacy::AnalyticsEventBase::Instance().ScreenVisit("DailyPuzzleTitle", "didSkip");
    if (Menu()) Menu()->ShowDailyPuzzleSelect(true);
}

DailyPuzzleTitle* DailyPuzzleTitle::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("DailyPuzzleTitle", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<DailyPuzzleTitle>();
    screen->Radial = AddRadial(root);
    Node* textBlock = UiFactory::Anchored("TextBlock", root, {0.5f, 0}, {940, 360}, {0, 560});
    screen->TextFader = UiFactory::Group(textBlock);
    AddFittedText(textBlock, "Title", {0.5f, 1}, {940, 130}, {0, 0}, spectrel::ui::Type::Title, ManagedColorKey::Hilite, "daily_title");
    AddFittedText(textBlock, "Body", {0.5f, 0}, {940, 220}, {0, 0}, spectrel::ui::Type::Subheading, ManagedColorKey::Fg, "daily_intro_body");
    engine::Button* next = AddBottomButton("NextButton", root, {560, 140}, 330, ManagedColorKey::Hilite, ManagedColorKey::Bg,
                                           "menu_next");
    next->onClick.Add([screen] { screen->OnStart(); });
    screen->NextButton = next;
    screen->NextFader = UiFactory::Group(next->node());
    engine::Button* skip = AddBottomButton("SkipButton", root, {400, 110}, 170, ManagedColorKey::Deco, ManagedColorKey::Fg,
                                           "daily_skip");
    skip->onClick.Add([screen] { screen->OnSkip(); });
    screen->SkipButton = skip;
    screen->SkipFader = UiFactory::Group(skip->node());
    return screen;
}

} // namespace vantor::menu::daily
