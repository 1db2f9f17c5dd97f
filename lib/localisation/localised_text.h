#pragma once
// One language's text set: every entry in authored order, looked up by key.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/application/content_asset_type.h"

namespace spectrel::localisation {

struct LocalisedTextItem {
    std::string Key;
    std::string Value; // the text shown
    std::string Type;  // authoring category; not read at run time
};

class LocalisedText {
public:
    std::string Language;                    // used in the missing-key text
    std::vector<LocalisedTextItem> StringValues;

    // The first item with this key (exact, case-sensitive), or none.
    const LocalisedTextItem* GetLocalisedTextItemById(const std::string& id) const;
    // The text, "*"-marked when the settings ask for it; "<Language> - <id> MISSING" for an unknown key.
    std::string GetValueById(const std::string& id) const;
};

void to_json(nlohmann::ordered_json& j, const LocalisedText& text);
void from_json(const nlohmann::ordered_json& j, LocalisedText& text);


} // namespace spectrel::localisation

namespace spectrel::application {
// Text sets live in "localisation" as "LocalisedText/<CountryCode>.json".
template <>
const AssetType& AssetTypeOf<localisation::LocalisedText>();
}
