/*
 * Asks the player, on a white page, whether to start the campaign over, and asks again before it
 * does. The answers pass through two nested faders: the inner one swaps the card's text while it
 * is hidden, the outer one takes the white page away at the end. The inner fader's blocksRaycasts
 * is also the busy flag that both button handlers test. A no at either question leads to
 * ContinueAction, and a second yes to RestartAction.
 */
#include "game/menu/end/all_levels_complete_popup.h"

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::end {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

void AllLevelsCompletePopup::Show()
{
    BaseScreen::Show();
    score = spectrel::ui::ScreenMusic::Keep();
    PopupStep = 1;
    MasterFader->alpha = 1;
    PopupTitle->SetText(UpperText(LocalText("popup_end_title")));
    PopupBody->SetText(LocalText("popup_end_body"));
    PopupFader->alpha = 0;
    // Touches count from the start of the fade-in, so a quick tap is answered before the card is
    // fully drawn.
    PopupFader->blocksRaycasts = true;
    PopupFader->Fade(1, 0.5f);
}

void AllLevelsCompletePopup::OnYes()
{
    if (!PopupFader->blocksRaycasts) return; // a fade runs
    StartRoutine(yes());
}

engine::Routine AllLevelsCompletePopup::yes()
{
    // The first yes leaves PopupStep at 2 and puts up the second question; the next yes lands here
    // and ends the popup.
    if (PopupStep == 2) {
        score = spectrel::ui::ScreenMusic::Hush(5);
        co_await finalFade(true);
        co_return;
    }
    PopupFader->blocksRaycasts = false;
    co_await PopupFader->Fade(0, 0.5f);
    // Step and texts change while the card is at alpha 0, so the swap is not seen.
    PopupStep = 2;
    PopupTitle->SetText(UpperText(LocalText("popup_reset_title")));
    PopupBody->SetText(LocalText("popup_reset_body_2"));
    PopupFader->blocksRaycasts = true;
    co_await PopupFader->Fade(1, 0.5f);
}

void AllLevelsCompletePopup::OnNo()
{
    if (!PopupFader->blocksRaycasts) return; // a fade runs
    StartRoutine(finalFade(false));
}

engine::Routine AllLevelsCompletePopup::finalFade(bool restart)
{
    PopupFader->blocksRaycasts = false;
    co_await PopupFader->Fade(0, 0.5f);
    // The card is gone after half a second; the white page behind it then takes four more before
    // the action runs.
    co_await MasterFader->Fade(0, 4);
    if (restart)
        RestartAction();
    else
        ContinueAction();
}

AllLevelsCompletePopup* AllLevelsCompletePopup::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("AllLevelsCompletePopup", parent);
    root->SetActive(false);
    auto* popup = root->AddComponent<AllLevelsCompletePopup>();
    // This group covers the white page and the card, while PopupFader below covers the card alone,
    // which lets finalFade hide them one after the other.
    popup->MasterFader = UiFactory::Group(root);
    FullImage(root, "White", ManagedColorKey::Bg)->color = engine::Color{1, 1, 1, 1};
    Node* card = UiFactory::Anchored("Card", root, {0.5f, 0.5f}, {860, 760});
    UiFactory::AddCard(card, false);
    popup->PopupFader = UiFactory::Group(card);
    Node* title = UiFactory::Anchored("Title", card, {0.5f, 1}, {740, 120}, {0, -60});
    popup->PopupTitle = UiFactory::AddLabel(title, ManagedColorKey::Hilite, spectrel::ui::Type::Subheading);
    popup->PopupTitle->enableAutoSizing = true;
    popup->PopupTitle->fontSizeMin = spectrel::ui::Type::Subheading * spectrel::ui::Type::Shrink;
    popup->PopupTitle->fontSizeMax = spectrel::ui::Type::Subheading;
    Node* body = UiFactory::Anchored("Body", card, {0.5f, 1}, {740, 330}, {0, -200});
    popup->PopupBody = UiFactory::AddLabel(body, ManagedColorKey::Fg, spectrel::ui::Type::Label);
    popup->PopupBody->enableAutoSizing = true;
    popup->PopupBody->fontSizeMin = spectrel::ui::Type::Caption;
    popup->PopupBody->fontSizeMax = spectrel::ui::Type::Label;
    engine::Button* no = UiFactory::AddButton("NoButton", card, {340, 112}, ManagedColorKey::Deco, ManagedColorKey::Fg, "popup_no");
    UiFactory::Place(no->node(), {0.5f, 0}, {-200, 100});
    no->onClick.Add([popup] { popup->OnNo(); });
    engine::Button* yes = UiFactory::AddButton("YesButton", card, {340, 112}, ManagedColorKey::Hilite, ManagedColorKey::Bg, "popup_yes");
    UiFactory::Place(yes->node(), {0.5f, 0}, {200, 100});
    yes->onClick.Add([popup] { popup->OnYes(); });
    return popup;
}

} // namespace vantor::menu::end
