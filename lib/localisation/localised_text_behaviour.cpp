/*
 * Puts the text for a key on a label and fixes the label's size for languages that should not
 * shrink. Both components read the LocalisationManager when they start, so the language and text
 * set need to be ready by then. A label started earlier shows the missing-key text until Apply
 * runs again.
 */
#include "lib/localisation/localised_text_behaviour.h"

#include "engine/core/utf8.h"
#include "engine/scene/node.h"
#include "engine/ui/label.h"
#include "lib/localisation/localisation_manager.h"

namespace spectrel::localisation {

void LocalisedTextBehaviour::Apply()
{
    auto* manager = LocalisationManager::Instance();
    if (manager == nullptr) return;
    if (text == nullptr && node() != nullptr) text = node()->GetComponentInChildren<engine::Label>(true);
    if (text == nullptr) return;
    std::string value = manager->GetValueByKey(Key);
    // Uppercasing comes after the lookup, so it changes the missing-key text as well.
    text->SetText(IsUppercase ? engine::ToUpperUtf8(value) : value);
}

std::unique_ptr<engine::Component> LocalisedTextBehaviour::Clone() const
{
    auto copy = std::make_unique<LocalisedTextBehaviour>(*this);
    copy->text = nullptr;
    return copy;
}

void LocalisedTextBehaviour::SetKey(const std::string& key)
{
    Key = key;
    Apply();
}

void LanguageOverridesBestFit::Start()
{
    auto* manager = LocalisationManager::Instance();
    if (manager == nullptr || !LocalisationManager::IgnoreBestFit(manager->CountryCode) || node() == nullptr) return;
    auto* label = node()->GetComponent<engine::Label>();
    if (label == nullptr) return;
    // This runs once, so a later language change does not turn auto-sizing back on.
    label->enableAutoSizing = false;
    label->fontSize = label->fontSizeMax;
}

} // namespace spectrel::localisation
