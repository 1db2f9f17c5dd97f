/*
 * Forwards content loads to one backend, chosen on first use, and owns both backends and the map
 * of opened archives that each call passes along. Every load entry point runs Init first, so
 * callers need no set-up call. Results come back through the callback handed to the backend.
 */
#include "lib/application/content_manager.h"

#include "engine/platform/platform.h"
#include "lib/settings/game_config.h"

namespace spectrel::application {
namespace {

// There is no authoring tool in this build, so the editor backend is only chosen when asked for.
bool RunningInEditor() { return false; }

} // namespace

void ContentManager::Init()
{
    // The chosen pointer doubles as the initialised flag. It does not own its target, so the two
    // backend members must stay in place once it is set.
    if (ContentManagerBackend != nullptr) return;
    assetBundleContentBackend = std::make_unique<AssetBundleContentBackend>();
    assetBundleContentBackend->Init(this);
    editorContentBackend = EditorContentBackend ? EditorContentBackend : std::make_shared<application::EditorContentBackend>();
    editorContentBackend->Init(this);

    // Archives are the default when there is no config manager or no game settings.
    bool useAssetBundles = true;
    if (auto* config = settings::GameConfigManager::Instance())
        if (auto gameSettings = config->GameSettings()) useAssetBundles = gameSettings->UseAssetBundles;
    if (RunningInEditor() && !useAssetBundles)
        ContentManagerBackend = editorContentBackend.get();
    else
        ContentManagerBackend = assetBundleContentBackend.get();
}

engine::Routine ContentManager::LoadAssetBundle(std::string assetBundleName)
{
    Init();
    co_await ContentManagerBackend->LoadAssetBundle(LoadedAssetBundles, std::move(assetBundleName));
}

engine::Routine ContentManager::LoadAssetOfType(std::string assetBundleName, std::string assetName,
                                                const AssetType& assetType, OnLoadAnyAssetCallback callback,
                                                bool unloadAssetBundle, bool unloadAllLoadedObjects)
{
    // The routine holds assetType by reference across its waits, so the caller must pass one that
    // outlives the load, such as the static object AssetTypeOf returns for BoardDef. A temporary
    // would dangle.
    Init();
    co_await ContentManagerBackend->LoadAsset(LoadedAssetBundles, std::move(assetBundleName), std::move(assetName),
                                              assetType, std::move(callback), unloadAssetBundle,
                                              unloadAllLoadedObjects);
}

engine::Routine ContentManager::LoadAllAssetsOfType(std::string assetBundleName, const AssetType& assetType,
                                                    OnLoadAnyAssetsCallback callback, bool unloadAssetBundle,
                                                    bool unloadAllLoadedObjects)
{
    Init();
    co_await ContentManagerBackend->LoadAllAssets(LoadedAssetBundles, std::move(assetBundleName), assetType,
                                                  std::move(callback), unloadAssetBundle, unloadAllLoadedObjects);
}

std::string ContentManager::getPath(const std::string& assetBundleName) const
{
    return engine::Platform::Combine(engine::Platform::StreamingAssetsPath(), assetBundleName);
}

} // namespace spectrel::application
