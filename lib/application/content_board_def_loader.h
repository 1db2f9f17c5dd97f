#pragma once
// Board definitions for the board cache, read from "gamecontent" ("BoardDef/<name>.json") through
// the content manager.
#include "lib/application/content_asset_type.h"
#include "lib/data/board_def.h"
#include "lib/game/board_cache.h"

namespace spectrel::application {

class ContentManager;

class ContentBoardDefLoader : public game::IBoardDefLoader {
public:
    // Empty: ContentManager::Instance() at load time.
    ContentManager* Content = nullptr;

    // With no content manager, or no such board, the callback gets none.
    engine::Routine LoadBoardDef(std::string boardAssetName,
                                 std::function<void(std::shared_ptr<data::BoardDef>)> callback) override;
};

template <>
const AssetType& AssetTypeOf<data::BoardDef>();

} // namespace spectrel::application
