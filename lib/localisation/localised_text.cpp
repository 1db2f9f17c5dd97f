/*
 * Answers key lookups over one language's entries and converts the set to and from JSON. The asset
 * type at the end connects from_json to the content system, which receives each parsed set as a
 * shared object. Lookups then scan the entries and consult the settings for the marking.
 */
#include "lib/localisation/localised_text.h"

#include "lib/application/content_assets.h"
#include "lib/settings/game_config.h"

namespace spectrel::localisation {
namespace {

// Read again at each successful lookup, so a changed setting affects later lookups but not text
// already handed out.
bool MarkLocalizedText()
{
    auto* config = settings::GameConfigManager::Instance();
    if (config == nullptr) return false;
    auto gameSettings = config->GameSettings();
    return gameSettings && gameSettings->MarkLocalizedText;
}



} // namespace

const LocalisedTextItem* LocalisedText::GetLocalisedTextItemById(const std::string& id) const
{
    // The returned pointer refers into StringValues and is invalid once that vector is changed.
    for (const LocalisedTextItem& item : StringValues)
        if (item.Key == id) return &item;
    return nullptr;
}

std::string LocalisedText::GetValueById(const std::string& id) const
{
    const LocalisedTextItem* item = GetLocalisedTextItemById(id);
    if (item == nullptr) return Language + " - " + id + " MISSING";
    if (MarkLocalizedText()) return "*" + item->Value;
    return item->Value;
}

void to_json(nlohmann::ordered_json& j, const LocalisedText& text)
{
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto& item : text.StringValues)
        items.push_back({{"Key", item.Key}, {"Value", item.Value}, {"Type", item.Type}});
    j = nlohmann::ordered_json{{"Language", text.Language}, {"StringValues", items}};
}

void from_json(const nlohmann::ordered_json& j, LocalisedText& text)
{
    // Cleared first, so reading into a used object does not append to its old entries.
    text = LocalisedText{};
    text.Language = j.value("Language", std::string());
    auto it = j.find("StringValues");
    // Without a usable array the set keeps its language and no entries, so every lookup gives the
    // missing-key text.
    if (it == j.end() || !it->is_array()) return;
    for (const auto& entry : *it) {
        if (!entry.is_object()) continue;
        LocalisedTextItem item;
        // An absent field becomes empty, while one that is present but not a string makes value()
        // throw.
        item.Key = entry.value("Key", std::string());
        item.Value = entry.value("Value", std::string());
        item.Type = entry.value("Type", std::string());
        text.StringValues.push_back(std::move(item));
    }
}


} // namespace spectrel::localisation

namespace spectrel::application {
template <>
const AssetType& AssetTypeOf<localisation::LocalisedText>()
{
    static const AssetType type = JsonAssetType("LocalisedText", [](const nlohmann::ordered_json& json, const std::string&) {
        return AnyAsset(std::make_shared<localisation::LocalisedText>(json.get<localisation::LocalisedText>()));
    });
    return type;
}
} // namespace spectrel::application
