#pragma once
// Asset types of the shared library that the content archives hold, and the JSON reading they share.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/application/content_asset_type.h"
#include "lib/data/tutorial_def.h"

namespace engine {
class SpriteAtlas;
}

namespace spectrel::application {

// The parsed "Type/Name.json" of the archive; none (nothing logged) when absent, logged when unreadable.
std::optional<nlohmann::ordered_json> ReadJsonAsset(engine::Archive& archive, const std::string& typeName,
                                                    const std::string& assetName);

// Makes the AssetType of a JSON record type read with `parse`; a parse that throws gives none.
AssetType JsonAssetType(std::string typeName,
                        std::function<AnyAsset(const nlohmann::ordered_json& json, const std::string& assetName)> parse);

// TutorialDef as stored in "TutorialDef/Name.json": the record's field names as keys (its own name
// comes from the asset name).
nlohmann::ordered_json TutorialDefToJson(const spectrel::data::TutorialDef& tutorial);
spectrel::data::TutorialDef TutorialDefFromJson(const nlohmann::ordered_json& json);

// "TutorialDef/<name>.json".
template <>
const AssetType& AssetTypeOf<spectrel::data::TutorialDef>();
// "SpriteAtlas/<name>.png" with its frame list "SpriteAtlas/<name>.json" ({"frames":[{"name","x","y","w","h"}]}).
template <>
const AssetType& AssetTypeOf<engine::SpriteAtlas>();

} // namespace spectrel::application
