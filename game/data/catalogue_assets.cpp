/*
 * Gives the content system one asset type each for clusters and level palettes: AssetTypeOf builds
 * it on the first call and keeps it in a function-local static, and its reader turns JSON into a
 * shared record through the record's from_json.
 */
#include "game/data/catalogue_assets.h"

#include "lib/application/content_assets.h"

namespace spectrel::application {

template <>
const AssetType& AssetTypeOf<vantor::data::Cluster>()
{
    static const AssetType type = JsonAssetType("Cluster", [](const nlohmann::ordered_json& json, const std::string&) {
        return AnyAsset(std::make_shared<vantor::data::Cluster>(json.get<vantor::data::Cluster>()));
    });
    return type;
}

template <>
const AssetType& AssetTypeOf<vantor::data::LevelPalette>()
{
    static const AssetType type = JsonAssetType("LevelPalette", [](const nlohmann::ordered_json& json, const std::string&) {
        return AnyAsset(std::make_shared<vantor::data::LevelPalette>(json.get<vantor::data::LevelPalette>()));
    });
    return type;
}

} // namespace spectrel::application
