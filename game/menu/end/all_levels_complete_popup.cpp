#include "game/menu/end/all_levels_complete_popup.h"

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "lib/audio/audio_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::end {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

void AllLevelsCompletePopup::Show()
{
    BaseScreen::Show();
    PopupStep = 1;
    if (MasterFader) MasterFader->alpha = 1;
    if (PopupTitle) PopupTitle->SetText(UpperText(LocalText("popup_end_title")));
    if (PopupBody) PopupBody->SetText(LocalText("popup_end_body"));
    if (PopupFader) {
        PopupFader->alpha = 0;
        PopupFader->blocksRaycasts = true;
        PopupFader->Fade(1, 0.5f);
    }
}

void AllLevelsCompletePopup::OnYes()
{
    if (PopupFader && !PopupFader->blocksRaycasts) return;
    StartRoutine(yes());
}

engine::Routine AllLevelsCompletePopup::yes()
{
    if (PopupStep == 2) {
        spectrel::audio::FadeOutMusic(5);
        co_await finalFade(true);
        co_return;
    }
    if (PopupFader) PopupFader->blocksRaycasts = false;
    co_await PopupFader->Fade(0, 0.5f);
    PopupStep = 2;
    if (PopupTitle) PopupTitle->SetText(UpperText(LocalText("popup_reset_title")));
    if (PopupBody) PopupBody->SetText(LocalText("popup_reset_body_2"));
    if (PopupFader) PopupFader->blocksRaycasts = true;
    co_await PopupFader->Fade(1, 0.5f);
}

void AllLevelsCompletePopup::OnNo()
{
    if (PopupFader && !PopupFader->blocksRaycasts) return;
    StartRoutine(finalFade(false));
}

engine::Routine AllLevelsCompletePopup::finalFade(bool restart)
{
    if (PopupFader) PopupFader->blocksRaycasts = false;
    co_await PopupFader->Fade(0, 0.5f);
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
    popup->MasterFader = UiFactory::Group(root);
    FullImage(root, "White", ManagedColorKey::Bg)->color = engine::Color{1, 1, 1, 1};
    Node* card = UiFactory::Anchored("Card", root, {0.5f, 0.5f}, {860, 760});
    UiFactory::AddCard(card, false);
    popup->PopupFader = UiFactory::Group(card);
    Node* title = UiFactory::Anchored("Title", card, {0.5f, 1}, {740, 120}, {0, -60});
    popup->PopupTitle = UiFactory::AddLabel(title, ManagedColorKey::Hilite, 56);
    popup->PopupTitle->enableAutoSizing = true;
    popup->PopupTitle->fontSizeMin = 28;
    popup->PopupTitle->fontSizeMax = 56;
    Node* body = UiFactory::Anchored("Body", card, {0.5f, 1}, {740, 330}, {0, -200});
    popup->PopupBody = UiFactory::AddLabel(body, ManagedColorKey::Fg, 42);
    popup->PopupBody->enableAutoSizing = true;
    popup->PopupBody->fontSizeMin = 22;
    popup->PopupBody->fontSizeMax = 42;
    engine::Button* no = UiFactory::AddButton("NoButton", card, {340, 112}, ManagedColorKey::Deco, ManagedColorKey::Fg, "popup_no");
    UiFactory::Place(no->node(), {0.5f, 0}, {-200, 100});
    no->onClick.Add([popup] { popup->OnNo(); });
    engine::Button* yes = UiFactory::AddButton("YesButton", card, {340, 112}, ManagedColorKey::Hilite, ManagedColorKey::Bg, "popup_yes");
    UiFactory::Place(yes->node(), {0.5f, 0}, {200, 100});
    yes->onClick.Add([popup] { popup->OnYes(); });
    return popup;
}

} // namespace vantor::menu::end
