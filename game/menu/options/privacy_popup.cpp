/*
 * Builds the privacy card and connects its buttons to the policy and terms links, the consent form
 * and closing. Build makes the whole popup once, hidden and with every button in place; Init then
 * supplies the closing callback and decides which buttons this player sees. Init therefore has to
 * run before the popup is shown, or the buttons ignore the configured links and the consent state.
 */
#include "game/menu/options/privacy_popup.h"

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/application/application_manager.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/options/options_widgets.h"
#include "lib/privacy/consent_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::options {

using engine::Log;
using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

// Calling it again replaces the callback and works out the visibility afresh. A link with an empty
// address hides its button, so the click handlers need no check of their own.
void PrivacyPopup::Init(std::function<void()> done)
{
    callback = std::move(done);
    const bool consent = spectrel::privacy::ConsentManager::ShouldShowConsentOption();
    using Link = application::ApplicationManager::Link;
    if (PolicyButton) PolicyButton->SetActive(!application::ApplicationManager::LinkUrl(Link::PrivacyPolicyUrl).empty());
    if (TermsButton) TermsButton->SetActive(!application::ApplicationManager::LinkUrl(Link::TosUrl).empty());
    // The button and its divider follow the same answer, so the line does not show without the
    // button below it.
    if (ConsentButton) ConsentButton->SetActive(consent);
    if (ConsentDivider) ConsentDivider->SetActive(consent);
}

void PrivacyPopup::ClickPolicy()
{
    OpenURL(application::ApplicationManager::LinkUrl(application::ApplicationManager::Link::PrivacyPolicyUrl), "", "");
}

void PrivacyPopup::ClickTOS() { OpenURL(application::ApplicationManager::LinkUrl(application::ApplicationManager::Link::TosUrl), "", ""); }

// Works in two steps, each reporting through a callback where a null error means success: the form
// is shown only after it has loaded, and a failure at either step is just logged. The callbacks
// hold the consent service and not the popup, so they do not depend on the popup still being
// there.
void PrivacyPopup::ClickConsent()
{
    Log::Info("PrivacyPopup: ClickConsent");
    auto& service = spectrel::privacy::ConsentManager::Service();
    service.LoadForm([&service](const std::string* error) {
        if (error) {
            Log::Warning("Consent form failed to load: " + *error);
            return;
        }
        service.ShowForm([](const std::string* showError) {
            if (showError) Log::Warning("Consent form failed to show: " + *showError);
            else Log::Info("Consent form shown successfully");
        });
    });
}

// Shared by the close button and the Android back key, so both pass on the callback given to Init.
void PrivacyPopup::ClickClose() { Close(callback); }

PrivacyPopup* PrivacyPopup::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("PrivacyPopup", parent);
    // Hidden from the start, so the half-built card is not seen while its parts are added.
    root->SetActive(false);
    auto* popup = root->AddComponent<PrivacyPopup>();
    Node* card = UiFactory::Anchored("Card", root, {0.5f, 0.5f}, {860, 1060});
    UiFactory::AddCard(card);
    AddFittedText(card, "Title", {0.5f, 1}, {740, 110}, {0, -60}, 56, ManagedColorKey::Fg, "popup_privacy_title");
    AddFittedText(card, "Body", {0.5f, 1}, {740, 300}, {0, -190}, 38, ManagedColorKey::Fg, "privacy_local_body");
    engine::Button* policy =
        AddButtonAt("PolicyButton", card, {600, 110}, {0, -540}, ManagedColorKey::Deco, ManagedColorKey::Fg, "options_privacy");
    policy->onClick.Add([popup] { popup->ClickPolicy(); });
    popup->PolicyButton = policy->node();
    engine::Button* terms = AddButtonAt("TermsButton", card, {600, 110}, {0, -670}, ManagedColorKey::Deco, ManagedColorKey::Fg, "options_terms");
    terms->onClick.Add([popup] { popup->ClickTOS(); });
    popup->TermsButton = terms->node();
    popup->ConsentDivider = UiFactory::Anchored("ConsentDivider", card, {0.5f, 1}, {120, 3}, {0, -745});
    UiFactory::AddImage(popup->ConsentDivider, ManagedColorKey::Deco);
    engine::Button* consent =
        AddButtonAt("ConsentButton", card, {600, 110}, {0, -810}, ManagedColorKey::Deco, ManagedColorKey::Fg, "privacy_consent");
    consent->onClick.Add([popup] { popup->ClickConsent(); });
    popup->ConsentButton = consent->node();
    AddButtonAt("CloseButton", card, {400, 110}, {0, -950}, ManagedColorKey::Hilite, ManagedColorKey::Bg, "popup_ok")
        ->onClick.Add([popup] { popup->ClickClose(); });
    return popup;
}

} // namespace vantor::menu::options
