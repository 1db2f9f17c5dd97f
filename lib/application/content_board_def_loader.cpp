/*
 * Teaches the content manager to read board definitions and serves them to the board cache. The
 * asset type reads one JSON entry of an open archive; the loader requests that type by name and
 * passes the result on.
 */
#include "lib/application/content_board_def_loader.h"

#include "engine/content/archive.h"
#include "lib/application/content_manager.h"
#include "lib/data/board_def_asset.h"

namespace spectrel::application {

template <>
const AssetType& AssetTypeOf<data::BoardDef>()
{
    static const AssetType type = [] {
        AssetType t;
        t.Name = "BoardDef";
        t.Read = [](engine::Archive& archive, const std::string& assetName) -> AnyAsset {
            const std::string entry = "BoardDef/" + assetName + ".json";
            // An unsafe or absent entry gives none without a log line, while text that fails to
            // parse is reported by BoardDefAsset::Read.
            if (!engine::Archive::IsSafeEntryName(entry) || !archive.Exists(entry)) return nullptr;
            auto text = archive.ReadText(entry);
            if (!text) return nullptr;
            auto def = data::BoardDefAsset::Read(*text, assetName); // logs its own reason
            return def ? std::make_shared<data::BoardDef>(std::move(*def)) : nullptr;
        };
        return t;
    }();
    return type;
}

engine::Routine ContentBoardDefLoader::LoadBoardDef(std::string boardAssetName,
                                                    std::function<void(std::shared_ptr<data::BoardDef>)> callback)
{
    ContentManager* content = Content ? Content : ContentManager::Instance();
    // Turns true even for a missing board, since the archive backend then calls back with none;
    // this keeps the callback from running twice.
    bool delivered = false;
    if (content)
        co_await content->LoadAsset<data::BoardDef>(
            ContentManager::GameContentAssetBundleName, boardAssetName,
            [&](std::shared_ptr<data::BoardDef> def) {
                delivered = true;
                if (callback) callback(std::move(def));
            });
    // The cache needs an answer even when the archive could not be opened.
    if (!delivered && callback) callback(nullptr);
}

} // namespace spectrel::application
