/*
 * Turns text keys into localised text, raises text to upper case and builds labels that shrink
 * their font to fit a fixed box.
 */
#include "game/menu/menu_text.h"

#include "engine/scene/node.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/localisation/localised_text_behaviour.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

std::string LocalText(const std::string& key)
{
    auto* texts = spectrel::localisation::LocalisationManager::Instance();
    return texts ? texts->GetValueByKey(key) : key;
}

std::string UpperText(std::string text)
{
    // Works byte by byte: the bytes of a multi-byte UTF-8 letter lie outside a to z and pass
    // unchanged, so "né" becomes "Né".
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

engine::Label* AddFittedText(engine::Node* parent, const std::string& name, engine::Vector2 anchor, engine::Vector2 size,
                             engine::Vector2 offset, float fontSize, spectrel::ui::ManagedColorKey colour,
                             const std::string& key, engine::TextAnchor align)
{
    using spectrel::ui::UiFactory;
    engine::Node* node = UiFactory::Anchored(name, parent, anchor, size, offset);
    engine::Label* label = UiFactory::AddLabel(node, colour, fontSize, align);
    label->raycastTarget = false;
    label->enableAutoSizing = true;
    // Shrink is a factor, so the smallest font follows the size asked for.
    label->fontSizeMin = fontSize * spectrel::ui::Type::Shrink;
    label->fontSizeMax = fontSize;
    // Without a key nothing localises the label, and the caller sets its text, as the options
    // screen does for the version.
    if (!key.empty()) {
        auto* localised = node->AddComponent<spectrel::localisation::LocalisedTextBehaviour>();
        localised->text = label;
        localised->Key = key;
    }
    return label;
}

} // namespace vantor::menu
