/*
 * Has the player turn three cards in the order past, present, future, and only then unlocks the
 * paging between them. Show sets the widgets from the saved state; TurnCard starts one routine per
 * card, and the routine of the last card saves the reveal, snaps the pager to page 1 and brings in
 * the buttons. Page changes return through the pager's callback, which updates the cards and
 * stores the page. currentItem is the one card that may be turned, and null once the divination is
 * revealed.
 */
#include "game/menu/daily_puzzle/daily_puzzle_select.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/daily_puzzle/daily_widgets.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/ui/pulse_button.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::daily {

using engine::Node;
using session::DailyPuzzleType;
using session::SessionManager;
using spectrel::ui::ManagedColorKey;
using spectrel::audio::PlaySfx;
using spectrel::ui::UiFactory;

namespace {
// Takes the drags on the select screen's free area for the pager.
class PagerDragArea : public engine::Component, public engine::IBeginDragHandler, public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    DailyPuzzleScrollSnap* Snap = nullptr; // set as it is made
    void OnBeginDrag(engine::PointerEventData& e) override { Snap->OnBeginDrag(e.position.x); }
    // Nothing follows the pointer during a drag: the pager compares only the x of its start and
    // its end.
    void OnDrag(engine::PointerEventData&) override {}
    void OnEndDrag(engine::PointerEventData& e) override { Snap->OnEndDrag(e.position.x); }
};
} // namespace


spectrel::ui::ScreenMusic DailyPuzzleSelect::Music() const
{
    return spectrel::ui::ScreenMusic::Track(DailyPuzzleMenuMananger::MusicIndex, 5);
}

void DailyPuzzleSelect::Show()
{
    BaseScreen::Show();
    session::DailyPuzzleState* state = Menu() ? Menu()->State() : nullptr;
    if (!state) return;
    // TurnCard refuses while this is set, so a value left from an earlier showing would block the
    // cards.
    turning = false;
    for (DailyPuzzleItem* item : AllItems) item->Init(item->PuzzleType, *state);
    // Jump without the page change's work; the state is applied just below.
    ScrollSnap->SnapTo(state->CurrentPage, false);
    // Has to come after SnapTo, since it reads the page from the pager.
    UpdateButtonsAndState(false);
    const bool revealed = state->HasRevealedDivination;
    ButtonPanel->alpha = revealed ? 1 : 0;
    // Alpha only hides the panel; this keeps its unseen buttons from taking presses.
    ButtonPanel->blocksRaycasts = revealed;
    pulseNext(false);
    for (DailyPuzzleItem* item : AllItems)
        item->SetCovered(!revealed);
    if (revealed) {
        ScrollSnap->SetInteractable(true);
        currentItem = nullptr;
        return;
    }
    ScrollSnap->SetInteractable(false);
    // The order starts here; turnCard passes currentItem on from card to card.
    currentItem = PastItem;
    PastItem->StartPulse();
}

void DailyPuzzleSelect::UpdateButtonsAndState(bool animate)
{
    session::DailyPuzzleState* state = Menu() ? Menu()->State() : nullptr;
    const int page = ScrollSnap->CurrentPage();
    engine::Log::Info("ScrollSnap page " + std::to_string(page));
    for (DailyPuzzleItem* item : AllItems) {
        // On page 1 before the reveal no branch applies, and the cards keep the state they show.
        if (page == 0) item->ShowQuestionState(animate);
        else if (page == 1 && state && state->HasRevealedDivination) item->ShowDivinationState(animate);
        else if (page == 2) item->ShowGameState(animate);
    }
    // Saves only on a difference, so the call from Show normally writes nothing. A stored page of
    // 5 would be clamped to 2 by the pager and written back here as 2.
    if (state && state->CurrentPage != page) {
        state->CurrentPage = page;
        SessionManager::Instance()->Save(false);
    }
    // Page 0 offers only Next, page 1 both buttons and page 2 only Prev.
    PrevButton->interactable = page >= 1;
    NextButton->interactable = page <= 1;
    SetShown(PrevButton->node(), page >= 1);
    SetShown(NextButton->node(), page <= 1);
    SetShown(ShareButton->node(), false);
}

// One page change moves the pager over many frames, so its callback alone would leave the cards
// behind.
void DailyPuzzleSelect::Update() { afterPageChange(); }

// A hidden screen does not count as busy, even if a turn was under way when it was hidden.
bool DailyPuzzleSelect::IsBusy() const { return node()->activeInHierarchy() && turning; }

void DailyPuzzleSelect::afterPageChange()
{
    for (DailyPuzzleItem* item : AllItems) item->SetNormalizedScrollPosition(ScrollSnap->NormalizedPosition());
}

void DailyPuzzleSelect::pulseNext(bool on)
{
    NextPulse->PlayAnimation(on);
}

void DailyPuzzleSelect::OnNext()
{
    pulseNext(false);
    // On page 2 nothing scrolls, but the pulse has still been stopped.
    if (ScrollSnap->CurrentPage() <= 1) ScrollSnap->ScrollTo(ScrollSnap->CurrentPage() + 1);
}

void DailyPuzzleSelect::OnPrev()
{
    pulseNext(false);
    if (ScrollSnap->CurrentPage() >= 1) ScrollSnap->ScrollTo(ScrollSnap->CurrentPage() - 1);
}

void DailyPuzzleSelect::TurnCard(DailyPuzzleItem* item)
{
    session::DailyPuzzleState* state = Menu() ? Menu()->State() : nullptr;
    // Drops a press on a card that is out of turn, one made while another card is turning, and any
    // made after the reveal.
    if (turning || item != currentItem || !state || state->HasRevealedDivination) return;
    if (ScrollSnap->CurrentPage() != 0) return;
    StartRoutine(turnCard(item));
}

// Turns one card, then either hands over to the next or completes the reveal. The steps add up to
// 0.5 + 2 + 0.8 + 2 = 5.3 seconds if the fades last as long as asked, and turning stays set
// throughout.
engine::Routine DailyPuzzleSelect::turnCard(DailyPuzzleItem* item)
{
    turning = true;
    PlaySfx("DropTile");
    co_await item->FadeOutQuestion(0.5f);
    co_await engine::Wait::Seconds(2);
    co_await item->FadeInDiv(0.8f);
    co_await engine::Wait::Seconds(2);
    // Cleared before the two paths part, as both of them need it.
    turning = false;
    // Past leads to present and present to future; the future card falls through to the reveal
    // below.
    if (item == PastItem || item == PresentItem) {
        currentItem = item == PastItem ? PresentItem : FutureItem;
        currentItem->StartPulse();
        co_return;
    }
    currentItem = nullptr;
    session::DailyPuzzleState* state = Menu() ? Menu()->State() : nullptr;
    if (state) {
        // Must be set before SnapTo(1) below: the pager's callback runs UpdateButtonsAndState,
        // which shows the divination on page 1 only when this flag is true.
        state->HasRevealedDivination = true;
        state->HasSeenADivination = true;
        SessionManager::Instance()->Save(true);
    }
    for (DailyPuzzleItem* card : AllItems) card->ResetAfterShuffle();
    // Turning starts on page 0, so this counts as a page change and notifies: the callback
    // switches the cards' state without animation and stores page 1.
    ScrollSnap->SnapTo(1);
    ScrollSnap->SetInteractable(true);
    // Raycasts come on at once, so the buttons need not wait for the 0.3 s fade.
    ButtonPanel->blocksRaycasts = true;
    ButtonPanel->Fade(1, 0.3f);
    pulseNext(true);
}

DailyPuzzleSelect* DailyPuzzleSelect::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("DailyPuzzleSelect", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<DailyPuzzleSelect>();
    auto* area = UiFactory::AddImage(UiFactory::Stretch("DragArea", root), ManagedColorKey::Bg);
    // Fully transparent: the image is there to receive drags, not to be seen.
    area->color.a = 0;
    // Making the pager fires no page change, so this callback does not run before the cards and
    // buttons it uses exist.
    screen->ScrollSnap = DailyPuzzleScrollSnap::Build(root, [screen](bool animate) {
        screen->UpdateButtonsAndState(animate);
        screen->afterPageChange();
    });
    Node* pagerNode = screen->ScrollSnap->node();
    // Snap is set straight away because the drag handlers use it without a null test.
    area->node()->AddComponent<PagerDragArea>()->Snap = screen->ScrollSnap;

    Node* cards = UiFactory::Anchored("Cards", root, {0.5f, 0.5f}, {1000, 1400}, {0, 40});
    screen->PastItem = DailyPuzzleItem::Build(cards, DailyPuzzleType::Past, 470);
    screen->PresentItem = DailyPuzzleItem::Build(cards, DailyPuzzleType::Present, 0);
    screen->FutureItem = DailyPuzzleItem::Build(cards, DailyPuzzleType::Future, -470);
    screen->AllItems = {screen->PastItem, screen->PresentItem, screen->FutureItem};
    for (DailyPuzzleItem* item : screen->AllItems) item->Owner = screen;

    // The pager's blocker takes the drags (not the cards' buttons) until the divination is revealed.
    pagerNode->SetAsFirstSibling();
    // Moved to the front after the pager, which gives the order area, pager, cards. The active
    // blocker thus lies over the drag area, while the cards stay above both and can still be
    // pressed.
    area->node()->SetAsFirstSibling();

    Node* panel = UiFactory::Anchored("ButtonPanel", root, {0.5f, 0}, {1000, 160}, {0, 130});
    screen->ButtonPanel = UiFactory::Group(panel);
    engine::Button* prev = UiFactory::AddButton("PrevButton", panel, {400, 130}, ManagedColorKey::Deco, ManagedColorKey::Fg, "menu_back");
    UiFactory::Rect(prev->node())->SetAnchoredPosition({-230, 0});
    prev->onClick.Add([screen] { screen->OnPrev(); });
    screen->PrevButton = prev;
    engine::Button* next = UiFactory::AddButton("NextButton", panel, {400, 130}, ManagedColorKey::Hilite, ManagedColorKey::Bg, "menu_next");
    UiFactory::Rect(next->node())->SetAnchoredPosition({230, 0});
    next->onClick.Add([screen] { screen->OnNext(); });
    screen->NextButton = next;
    screen->NextPulse = AddNextPulse(next);
    engine::Button* share = UiFactory::AddButton("ShareButton", panel, {200, 130}, ManagedColorKey::Deco, ManagedColorKey::Fg, "menu_next");
    share->node()->SetActive(false);
    screen->ShareButton = share;
    return screen;
}

void DailyPuzzleSelect::Describe(nlohmann::ordered_json& dump) const
{
    // A hidden screen adds nothing to the dump, not even an empty "daily" entry.
    if (!node()->activeInHierarchy()) return;
    nlohmann::ordered_json cards = nlohmann::ordered_json::array();
    // A turning card is still currentItem, so "waiting" stays true for it until the turn ends;
    // after the reveal it is false for all three.
    for (const auto* item : {PastItem, PresentItem, FutureItem})
        cards.push_back({{"type", session::ToString(item->PuzzleType)},
                         {"shows", item->ShownState()},
                         {"covered", item->IsCovered()},
                         {"waiting", item == currentItem},
                         {"packShown", item->PackShown()}});
    dump["daily"]["cards"] = std::move(cards);
    dump["daily"]["turning"] = IsTurning();
}

} // namespace vantor::menu::daily
