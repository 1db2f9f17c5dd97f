#pragma once
// How one kind of asset is found and read inside a content archive: each asset is a file in a
// folder named after its type ("Cluster/Name.json"), images and clips beside their JSON.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Archive;
}

namespace spectrel::application {

using AnyAsset = std::shared_ptr<void>;

struct AssetType {
    std::string Name;      // the folder inside the archive, e.g. "Cluster"
    bool IsSprite = false; // sprites are read at once; other assets take a frame
    std::string Extension = ".json"; // of the files that name the assets of this type
    // Reads the named asset; none when the archive lacks it or it does not parse as this type.
    std::function<AnyAsset(engine::Archive& archive, const std::string& assetName)> Read;
};

// Specialised for every asset type the game loads (next to the type, or in content_assets.h).
template <typename T>
const AssetType& AssetTypeOf();

// Names of the assets of one type in the archive, in the archive's order (the `extension` files of
// the type's folder, without folder and extension).
std::vector<std::string> AssetNamesOfType(engine::Archive& archive, const std::string& typeName,
                                          const std::string& extension = ".json");

} // namespace spectrel::application
