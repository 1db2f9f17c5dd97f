#pragma once
// The single front through which the game loads content from its archives. Loads are routines;
// results arrive through callbacks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "lib/application/content_asset_type.h"
#include "lib/application/content_manager_backend.h"

namespace spectrel::application {

// Called with one asset, or none when it could not be loaded.
template <typename T>
using OnLoadAssetCallback = std::function<void(std::shared_ptr<T>)>;
// Called with every asset of a type; the load waits for the routine it returns.
template <typename T>
using OnLoadAssetsCallback = std::function<engine::Routine(std::vector<std::shared_ptr<T>>)>;

class ContentManager : public engine::SingletonComponent<ContentManager> {
public:
    static constexpr const char* LocalisationAssetBundleName = "localisation";
    static constexpr const char* GameContentAssetBundleName = "gamecontent";
    static constexpr const char* AudioMusicContentAssetBundleName = "audio";
    static constexpr const char* DebugContentAssetBundleName = "debug";

    std::shared_ptr<application::EditorContentBackend> EditorContentBackend; // authored; may be empty
    LoadedAssetBundleMap LoadedAssetBundles;                                  // the only cache of opened archives
    IContentManagerBackend* ContentManagerBackend = nullptr;                  // chosen by the first Init

    // Chooses the backend once; later calls do nothing.
    void Init();

    engine::Routine LoadAssetBundle(std::string assetBundleName);

    template <typename T>
    engine::Routine LoadAsset(std::string assetBundleName, std::string assetName, OnLoadAssetCallback<T> callback,
                              bool unloadAssetBundle = false, bool unloadAllLoadedObjects = false)
    {
        OnLoadAnyAssetCallback any;
        if (callback) any = [callback](AnyAsset asset) { callback(std::static_pointer_cast<T>(asset)); };
        return LoadAssetOfType(std::move(assetBundleName), std::move(assetName), AssetTypeOf<T>(), std::move(any),
                               unloadAssetBundle, unloadAllLoadedObjects);
    }

    template <typename T>
    engine::Routine LoadAllAssets(std::string assetBundleName, OnLoadAssetsCallback<T> callback,
                                  bool unloadAssetBundle = false, bool unloadAllLoadedObjects = false)
    {
        OnLoadAnyAssetsCallback any;
        if (callback)
            any = [callback](std::vector<AnyAsset> assets) {
                std::vector<std::shared_ptr<T>> typed;
                typed.reserve(assets.size());
                for (auto& asset : assets) typed.push_back(std::static_pointer_cast<T>(asset));
                return callback(std::move(typed));
            };
        return LoadAllAssetsOfType(std::move(assetBundleName), AssetTypeOf<T>(), std::move(any), unloadAssetBundle,
                                   unloadAllLoadedObjects);
    }

    // The untyped forms the templates forward to.
    engine::Routine LoadAssetOfType(std::string assetBundleName, std::string assetName, const AssetType& assetType,
                                    OnLoadAnyAssetCallback callback, bool unloadAssetBundle,
                                    bool unloadAllLoadedObjects);
    engine::Routine LoadAllAssetsOfType(std::string assetBundleName, const AssetType& assetType,
                                        OnLoadAnyAssetsCallback callback, bool unloadAssetBundle,
                                        bool unloadAllLoadedObjects);

private:
    std::unique_ptr<AssetBundleContentBackend> assetBundleContentBackend;
    std::shared_ptr<application::EditorContentBackend> editorContentBackend;

    std::string getPath(const std::string& assetBundleName) const;
};

} // namespace spectrel::application
