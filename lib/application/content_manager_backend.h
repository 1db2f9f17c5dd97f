#pragma once
// The backends behind ContentManager: the archive backend used by the shipped game, and the editor
// backend that only reports misuse outside the authoring tool.
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "lib/application/content_asset_type.h"

namespace spectrel::application {

class ContentManager;

using LoadedAssetBundleMap = std::map<std::string, std::shared_ptr<engine::Archive>>;
using OnLoadAnyAssetCallback = std::function<void(AnyAsset)>;
using OnLoadAnyAssetsCallback = std::function<engine::Routine(std::vector<AnyAsset>)>;

class IContentManagerBackend {
public:
    virtual ~IContentManagerBackend() = default;
    virtual engine::Routine LoadAssetBundle(LoadedAssetBundleMap& loadedAssetBundles, std::string assetBundleName) = 0;
    virtual engine::Routine LoadAsset(LoadedAssetBundleMap& loadedAssetBundles, std::string assetBundleName,
                                      std::string assetName, const AssetType& assetType, OnLoadAnyAssetCallback callback,
                                      bool unloadAssetBundle, bool unloadAllLoadedObjects) = 0;
    virtual engine::Routine LoadAllAssets(LoadedAssetBundleMap& loadedAssetBundles, std::string assetBundleName,
                                          const AssetType& assetType, OnLoadAnyAssetsCallback callback,
                                          bool unloadAssetBundle, bool unloadAllLoadedObjects) = 0;
};

class BaseContentBackend {
public:
    virtual ~BaseContentBackend() = default;
    application::ContentManager* ContentManager = nullptr;
    void Init(application::ContentManager* contentManager) { ContentManager = contentManager; }

protected:
    // Runs a callback's routine on the content manager, so it outlives its caller, and waits for it.
    engine::Routine RunOnContentManager(engine::Routine routine);
};

// Reads the zip archives in the streaming-assets folder; opened archives are kept in the manager's map.
class AssetBundleContentBackend : public BaseContentBackend, public IContentManagerBackend {
public:
    engine::Routine LoadAssetBundle(LoadedAssetBundleMap& loadedAssetBundles, std::string assetBundleName) override;
    engine::Routine LoadAsset(LoadedAssetBundleMap& loadedAssetBundles, std::string assetBundleName,
                              std::string assetName, const AssetType& assetType, OnLoadAnyAssetCallback callback,
                              bool unloadAssetBundle, bool unloadAllLoadedObjects) override;
    engine::Routine LoadAllAssets(LoadedAssetBundleMap& loadedAssetBundles, std::string assetBundleName,
                                  const AssetType& assetType, OnLoadAnyAssetsCallback callback, bool unloadAssetBundle,
                                  bool unloadAllLoadedObjects) override;

    // The streaming-assets folder joined with the archive name.
    static std::string GetPath(const std::string& assetBundleName);

private:
    static void handlePostAssetLoad(LoadedAssetBundleMap& loadedAssetBundles, const std::string& assetBundleName,
                                    const std::shared_ptr<engine::Archive>& loadedAssetBundle, bool unloadAssetBundle,
                                    bool unloadAllLoadedObjects);
};

// Serves the authoring tool; in the game it logs its misuse and delivers none.
class EditorContentBackend : public BaseContentBackend, public IContentManagerBackend {
public:
    engine::Routine LoadAssetBundle(LoadedAssetBundleMap& loadedAssetBundles, std::string assetBundleName) override;
    engine::Routine LoadAsset(LoadedAssetBundleMap& loadedAssetBundles, std::string assetBundleName,
                              std::string assetName, const AssetType& assetType, OnLoadAnyAssetCallback callback,
                              bool unloadAssetBundle, bool unloadAllLoadedObjects) override;
    engine::Routine LoadAllAssets(LoadedAssetBundleMap& loadedAssetBundles, std::string assetBundleName,
                                  const AssetType& assetType, OnLoadAnyAssetsCallback callback, bool unloadAssetBundle,
                                  bool unloadAllLoadedObjects) override;

    // The project folder that holds assets of this type; none (empty) here.
    virtual std::optional<std::string> GetPath(const std::string& assetType, const std::string& assetBundleName) const;
    // The authoring tool's search filter: "<name> t:<type>".
    static std::string GetTypeFilter(const std::string& assetType, const std::string& assetName);
};

// The game's authoring backend: maps asset types to the game's project folders.
class KelmarEditorContentBackend : public EditorContentBackend {
public:
    std::string ApplicationAssetFolder;
    std::optional<std::string> GetPath(const std::string& assetType, const std::string& assetBundleName) const override;
};

} // namespace spectrel::application
