#pragma once
// The catalogue's asset types in "gamecontent": "Cluster/<name>.json" and "LevelPalette/<name>.json".
#include "game/data/cluster.h"
#include "game/data/level_palette.h"
#include "lib/application/content_asset_type.h"

namespace spectrel::application {

template <>
const AssetType& AssetTypeOf<vantor::data::Cluster>();
template <>
const AssetType& AssetTypeOf<vantor::data::LevelPalette>();

} // namespace spectrel::application
