/*
 * Builds a card with a title, a body and three buttons, fills it for one use and turns the ways of
 * leaving it into a close through the PopupManager. Build makes the tree, inactive; Init then sets
 * the texts, picks the buttons and stores the actions, which the click handlers read when pressed.
 * The popup does not hide or destroy itself: the manager does that and runs the action afterwards.
 */
#include "lib/ui/generic_popup.h"

#include <nlohmann/json.hpp>

#include "engine/core/utf8.h"
#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/localisation/localised_text.h"
#include "lib/ui/fit_width.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/ui_factory.h"

namespace spectrel::ui {

using engine::Node;

std::string LocalisedValue(const std::string& key)
{
    if (auto* texts = localisation::LocalisationManager::Instance()) return texts->GetValueByKey(key);
    return key;
}

void GenericPopup::SetTexts(const std::string& titleId, const std::string& bodyId)
{
    this->titleId = titleId;
    // Upper-cased after the lookup, so the key itself is matched in its own case.
    if (Title) Title->SetText(engine::ToUpperUtf8(LocalisedValue(titleId)));
    if (Body) Body->SetText(LocalisedValue(bodyId));
}

// The continue button is the opposite of the other two, so an Init leaves either the pair or the
// single button showing.
void GenericPopup::ShowButtons(bool confirmAndCancel)
{
    if (ConfirmButton) ConfirmButton->node()->SetActive(confirmAndCancel);
    if (CancelButton) CancelButton->node()->SetActive(confirmAndCancel);
    if (ContinueButton) ContinueButton->node()->SetActive(!confirmAndCancel);
}

void GenericPopup::Init(const std::string& titleId, const std::string& bodyId, Action confirmAction,
                        Action cancelAction)
{
    SetTexts(titleId, bodyId);
    ShowButtons(true);
    ConfirmAction = std::move(confirmAction);
    CancelAction = std::move(cancelAction);
}

void GenericPopup::Init(const std::string& titleId, const std::string& bodyId, Action continueAction)
{
    SetTexts(titleId, bodyId);
    ShowButtons(false);
    ContinueAction = std::move(continueAction);
}

// An empty action still closes the popup: the manager tests the callback before running it.
void GenericPopup::Init(const std::string& titleId, const std::string& bodyId) { Init(titleId, bodyId, nullptr); }

namespace {
void CloseWith(const std::function<void()>& action)
{
    // Close takes the action by value, so its routine holds a copy it can run after the popup that
    // kept the original is destroyed.
    if (PopupManager* manager = PopupManager::Instance())
        manager->Close(action);
    else
        engine::Log::Warning("GenericPopup: no PopupManager to close through");
}
} // namespace

void GenericPopup::Describe(nlohmann::ordered_json& dump) const
{
    // An inactive popup adds nothing, so one that is built but not yet shown cannot replace the
    // entry of the one showing.
    if (node()->activeInHierarchy()) dump["popup"] = titleId;
}

void GenericPopup::ConfirmClicked() { CloseWith(ConfirmAction); }
void GenericPopup::CancelClicked() { CloseWith(CancelAction); }
void GenericPopup::ContinueClicked() { CloseWith(ContinueAction); }

// Back acts as cancel where a cancel action was given; otherwise it closes with the continue
// action, which may be empty.
void GenericPopup::OnAndroidBack()
{
    if (CancelAction)
        CancelClicked();
    else
        ContinueClicked();
}

GenericPopup* GenericPopup::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("GenericPopup", parent);
    root->SetActive(false);
    auto* popup = root->AddComponent<GenericPopup>();

    // A calm card in the background colour, with a thin accent line on top.
    Node* card = UiFactory::Anchored("Card", root, {0.5f, 0.5f}, {880, 720});
    card->AddComponent<FitWidth>()->MaxWidth = 880;
    UiFactory::AddCard(card);

    // Texts span the card less a margin, so they wrap within whatever width the card gets.
    auto band = [card](const std::string& name, float top, float height) {
        Node* n = Node::Create(name, card);
        engine::RectTransform* rect = UiFactory::Rect(n);
        rect->anchorMin = {0, 1};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 1};
        // With stretched anchors a negative width means the parent's width less 120: 760 on the
        // full 880 card, 480 on one of 600.
        rect->sizeDelta = {-120, height};
        rect->SetAnchoredPosition({0, -top});
        return n;
    };
    popup->Title = UiFactory::AddLabel(band("Title", 70, 110), ManagedColorKey::Fg, Type::Subheading);
    // One line only: a long title shrinks towards the minimum size instead of wrapping down onto
    // the divider.
    popup->Title->enableWordWrapping = false;
    popup->Title->enableAutoSizing = true;
    popup->Title->fontSizeMin = Type::Subheading * Type::Shrink;
    popup->Title->fontSizeMax = Type::Subheading;

    Node* divider = UiFactory::Anchored("Divider", card, {0.5f, 1}, {120, 3}, {0, -200});
    UiFactory::AddImage(divider, ManagedColorKey::Deco);

    popup->Body = UiFactory::AddLabel(band("Body", 240, 260), ManagedColorKey::Fg, Type::Label);
    popup->Body->enableAutoSizing = true;
    popup->Body->fontSizeMin = Type::Caption;
    popup->Body->fontSizeMax = Type::Label;

    // Two buttons share the row half and half; one continue button sits in its middle.
    constexpr float ButtonHeight = UiFactory::TapSize;
    // Counted from the card's top: 720 high, less 70 free at the bottom, less the row's own
    // height. A new card height must be changed here too.
    Node* buttons = band("Buttons", 720 - 70 - ButtonHeight, ButtonHeight);
    auto button = [buttons](const std::string& name, float anchorX, float fraction, float maxWidth, ManagedColorKey fill,
                            ManagedColorKey caption, const std::string& key) {
        engine::Button* b = UiFactory::AddButton(name, buttons, {maxWidth, ButtonHeight}, fill, caption, key);
        engine::RectTransform* rect = UiFactory::Rect(b->node());
        rect->anchorMin = rect->anchorMax = {anchorX, 0.5f};
        rect->pivot = {0.5f, 0.5f};
        rect->SetAnchoredPosition({0, 0});
        FitWidth* fit = b->node()->AddComponent<FitWidth>();
        // On the full card the row is 760 wide, so a half share is 380, less 12 on each side 356,
        // and the maximum of 340 holds; a narrower card brings the share below it.
        fit->MaxWidth = maxWidth;
        fit->Fraction = fraction;
        fit->Margin = 12;
        return b;
    };
    popup->CancelButton =
        button("CancelButton", 0.25f, 0.5f, 340, ManagedColorKey::Deco, ManagedColorKey::Fg, "popup_cancel");
    popup->ConfirmButton =
        button("ConfirmButton", 0.75f, 0.5f, 340, ManagedColorKey::Hilite, ManagedColorKey::Bg, "popup_ok");
    popup->ContinueButton =
        button("ContinueButton", 0.5f, 1, 380, ManagedColorKey::Hilite, ManagedColorKey::Bg, "popup_continue");

    // The handlers capture the popup, not its actions, so Init can set those after Build.
    popup->ConfirmButton->onClick.Add([popup] { popup->ConfirmClicked(); });
    popup->CancelButton->onClick.Add([popup] { popup->CancelClicked(); });
    popup->ContinueButton->onClick.Add([popup] { popup->ContinueClicked(); });
    return popup;
}

} // namespace spectrel::ui
