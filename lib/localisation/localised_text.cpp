#include "lib/localisation/localised_text.h"

#include "lib/application/content_assets.h"
#include "lib/settings/game_config.h"

namespace spectrel::localisation {
namespace {

bool MarkLocalizedText()
{
    auto* config = settings::GameConfigManager::Instance();
    if (config == nullptr) return false;
    auto gameSettings = config->GameSettings();
    return gameSettings && gameSettings->MarkLocalizedText;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

char32_t UpperOf(char32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x137 && (c & 1)) return c - 1;
    if (c >= 0x139 && c <= 0x148 && !(c & 1)) return c - 1;
    if (c >= 0x14A && c <= 0x177 && (c & 1)) return c - 1;
    if (c == 0x17A || c == 0x17C || c == 0x17E) return c - 1;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

} // namespace

const LocalisedTextItem* LocalisedText::GetLocalisedTextItemById(const std::string& id) const
{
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
    text = LocalisedText{};
    text.Language = j.value("Language", std::string());
    auto it = j.find("StringValues");
    if (it == j.end() || !it->is_array()) return;
    for (const auto& entry : *it) {
        if (!entry.is_object()) continue;
        LocalisedTextItem item;
        item.Key = entry.value("Key", std::string());
        item.Value = entry.value("Value", std::string());
        item.Type = entry.value("Type", std::string());
        text.StringValues.push_back(std::move(item));
    }
}

std::string ToUpperText(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char b = utf8[i];
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) { // not UTF-8: keep the byte
            out += char(b);
            ++i;
            continue;
        }
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            unsigned char next = utf8[i + k];
            if ((next & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += char(b);
            ++i;
            continue;
        }
        if (length == 1)
            out += char(UpperOf(c));
        else
            AppendUtf8(out, UpperOf(c));
        i += length;
    }
    return out;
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
