/*
 * Implements the loads behind ContentManager. The archive backend takes an archive from the shared
 * map or opens it, reads assets through the AssetType's Read function, updates the map and only
 * then calls back. The editor backend logs its misuse and delivers nothing, and its derived class
 * adds a mapping from asset types to project folders. Callbacks that return a routine are run
 * through RunOnContentManager, and the load waits for them.
 */
#include "lib/application/content_manager_backend.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/content/archive.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "lib/application/content_manager.h"

namespace spectrel::application {
namespace {

const char* const EditorMisuse = "You should not be using the EditorContentBackend outside of the editor. How did you get here?";

// The cached archive, or a freshly opened one (none when the file cannot be opened).
std::shared_ptr<engine::Archive> AcquireArchive(LoadedAssetBundleMap& loaded, const std::string& assetBundleName)
{
    // Does not store a newly opened archive; handlePostAssetLoad does that once the load has
    // finished with it.
    auto it = loaded.find(assetBundleName);
    if (it != loaded.end()) return it->second;
    std::string path = AssetBundleContentBackend::GetPath(assetBundleName);
    // Archives are zip files; the build may name them with or without the extension.
    std::error_code ignored;
    // The error_code overload reports a file system error as "does not exist" instead of throwing
    // inside a routine.
    if (!std::filesystem::exists(path, ignored)) {
        if (!std::filesystem::exists(path + ".zip", ignored)) return nullptr; // no archive: the load ends quietly
        path += ".zip";
    }
    return std::shared_ptr<engine::Archive>(engine::Archive::Open(path));
}

} // namespace

// An empty routine ends at once. Without a manager the routine is awaited in place, so it then
// lives only as long as its caller. Otherwise the manager runs it and this routine checks once a
// frame whether it has ended.
engine::Routine BaseContentBackend::RunOnContentManager(engine::Routine routine)
{
    if (!routine.Valid()) co_return;
    if (ContentManager == nullptr) {
        co_await std::move(routine);
        co_return;
    }
    engine::RoutineHandle handle = ContentManager->StartRoutine(std::move(routine));
    while (handle.IsRunning()) co_await engine::Wait::NextFrame();
}

std::vector<std::string> AssetNamesOfType(engine::Archive& archive, const std::string& typeName,
                                          const std::string& extension)
{
    std::vector<std::string> names;
    const std::string prefix = typeName + "/";
    for (const std::string& entry : archive.List(typeName)) {
        // Guarantees a non-empty name and keeps the subtractions below from wrapping around. For
        // type "BoardDef" and extension ".json" the limit is 9 + 5 = 14: "BoardDef/.json" has 14
        // characters and is skipped, "BoardDef/a.json" has 15 and yields "a".
        if (entry.size() <= prefix.size() + extension.size()) continue;
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        if (entry.compare(entry.size() - extension.size(), extension.size(), extension) != 0) continue;
        std::string name = entry.substr(prefix.size(), entry.size() - prefix.size() - extension.size());
        if (name.find('/') != std::string::npos) continue; // only assets directly in the type's folder
        names.push_back(std::move(name));
    }
    return names;
}

std::string AssetBundleContentBackend::GetPath(const std::string& assetBundleName)
{
    return engine::Platform::Combine(engine::Platform::StreamingAssetsPath(), assetBundleName);
}

engine::Routine AssetBundleContentBackend::LoadAssetBundle(LoadedAssetBundleMap& loadedAssetBundles,
                                                           std::string assetBundleName)
{
    auto archive = AcquireArchive(loadedAssetBundles, assetBundleName);
    if (!archive) co_return;
    // Both flags are false, so preloading always leaves the archive in the map for later loads.
    handlePostAssetLoad(loadedAssetBundles, assetBundleName, archive, false, false);
}

engine::Routine AssetBundleContentBackend::LoadAsset(LoadedAssetBundleMap& loadedAssetBundles,
                                                     std::string assetBundleName, std::string assetName,
                                                     const AssetType& assetType, OnLoadAnyAssetCallback callback,
                                                     bool unloadAssetBundle, bool unloadAllLoadedObjects)
{
    // This shared pointer keeps the archive alive through the frame wait below, even if another
    // load erases the map entry meanwhile.
    auto archive = AcquireArchive(loadedAssetBundles, assetBundleName);
    // The callback is not called when the archive cannot be opened, so a caller that needs an
    // answer must notice that itself, as ContentBoardDefLoader does.
    if (!archive) co_return;
    // Other assets are read over a frame so the loading screen keeps moving; sprites at once.
    if (!assetType.IsSprite) co_await engine::Wait::NextFrame();
    AnyAsset asset = assetType.Read ? assetType.Read(*archive, assetName) : nullptr;
    // The map is brought up to date before the callback runs, so a load started from the callback
    // already finds the archive cached, or gone if unloading was asked for.
    handlePostAssetLoad(loadedAssetBundles, assetBundleName, archive, unloadAssetBundle, unloadAllLoadedObjects);
    // Unlike an archive that cannot be opened, a failed read still reaches the callback, as a null
    // asset.
    if (callback) callback(asset);
}

engine::Routine AssetBundleContentBackend::LoadAllAssets(LoadedAssetBundleMap& loadedAssetBundles,
                                                         std::string assetBundleName, const AssetType& assetType,
                                                         OnLoadAnyAssetsCallback callback, bool unloadAssetBundle,
                                                         bool unloadAllLoadedObjects)
{
    auto archive = AcquireArchive(loadedAssetBundles, assetBundleName);
    if (!archive) co_return;
    co_await engine::Wait::NextFrame();
    // Assets that fail to read are left out, so the list has no null entries and may be shorter
    // than the list of names.
    std::vector<AnyAsset> assets;
    if (assetType.Read)
        for (const std::string& name : AssetNamesOfType(*archive, assetType.Name, assetType.Extension))
            if (AnyAsset asset = assetType.Read(*archive, name)) assets.push_back(std::move(asset));
    handlePostAssetLoad(loadedAssetBundles, assetBundleName, archive, unloadAssetBundle, unloadAllLoadedObjects);
    if (!callback) co_return;
    co_await RunOnContentManager(callback(std::move(assets)));
}

void AssetBundleContentBackend::handlePostAssetLoad(LoadedAssetBundleMap& loadedAssetBundles,
                                                    const std::string& assetBundleName,
                                                    const std::shared_ptr<engine::Archive>& loadedAssetBundle,
                                                    bool unloadAssetBundle, bool unloadAllLoadedObjects)
{
    // Loaded objects are independent copies here, so unloading the archive never takes them along.
    (void)unloadAllLoadedObjects;
    (void)loadedAssetBundle;
    if (unloadAssetBundle) {
        // Drops only the map's reference; a load still holding the archive can finish reading from
        // it.
        loadedAssetBundles.erase(assetBundleName);
        return;
    }
    // emplace leaves an existing entry alone. If two loads both opened the same archive before
    // either stored it, the first one stored stays and the other copy goes when its last holder
    // lets go.
    loadedAssetBundles.emplace(assetBundleName, loadedAssetBundle);
}

engine::Routine EditorContentBackend::LoadAssetBundle(LoadedAssetBundleMap&, std::string)
{
    co_await engine::Wait::NextFrame();
    engine::Log::Info(EditorMisuse);
}

engine::Routine EditorContentBackend::LoadAsset(LoadedAssetBundleMap&, std::string, std::string, const AssetType&,
                                                OnLoadAnyAssetCallback callback, bool, bool)
{
    co_await engine::Wait::NextFrame();
    engine::Log::Info(EditorMisuse);
    // Answers with none, so a waiting caller is not left without a reply.
    if (callback) callback(nullptr);
}

engine::Routine EditorContentBackend::LoadAllAssets(LoadedAssetBundleMap&, std::string, const AssetType&,
                                                    OnLoadAnyAssetsCallback callback, bool, bool)
{
    engine::Log::Info(EditorMisuse);
    if (!callback) co_return;
    // The callback gets an empty list, and its routine is still run to the end.
    co_await RunOnContentManager(callback({}));
}

std::optional<std::string> EditorContentBackend::GetPath(const std::string&, const std::string&) const
{
    return std::nullopt;
}

std::string EditorContentBackend::GetTypeFilter(const std::string& assetType, const std::string& assetName)
{
    // With an empty name and type "BoardDef" this gives " t:BoardDef", and the trimming below
    // removes the leading space.
    std::string filter = assetName + " t:" + assetType;
    // Takes an unsigned char because std::isspace is undefined for negative values, which a plain
    // char can hold for non-ASCII text.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    filter.erase(filter.begin(), std::find_if(filter.begin(), filter.end(), notSpace));
    // base() turns the reverse iterator into the position just after the last non-space character,
    // so only trailing spaces are erased.
    filter.erase(std::find_if(filter.rbegin(), filter.rend(), notSpace).base(), filter.end());
    return filter;
}

std::optional<std::string> KelmarEditorContentBackend::GetPath(const std::string& assetType,
                                                               const std::string& assetBundleName) const
{
    struct Folder {
        const char* type;
        const char* folder;
        const char* bundle; // only for this archive when set
    };
    static const Folder folders[] = {
        {"LocalisedText", "/Data/Localisation", nullptr}, {"Node", "/Prefabs/Game/Boards", nullptr},
        {"Cluster", "/Data/Clusters", nullptr},           {"SpriteAtlas", "/GameAssets/Textures", nullptr},
        {"BoardDef", "/Data/Boards", nullptr},            {"TutorialDef", "/Data/Tutorials", nullptr},
        {"PaletteDef", "/Data/Palettes", nullptr},        {"LevelPalette", "/Data/LevelPalettes", nullptr},
        {"AudioClip", "/GameAssets/Audio/Music", "audio"},
    };
    // The first row whose type and archive both fit wins. With ApplicationAssetFolder "Game",
    // "BoardDef" gives "Assets/Game/Data/Boards". "AudioClip" matches only for the "audio" archive
    // and otherwise falls through to plain "Assets".
    for (const Folder& f : folders) {
        if (assetType != f.type) continue;
        if (f.bundle != nullptr && assetBundleName != f.bundle) continue;
        return "Assets/" + ApplicationAssetFolder + f.folder;
    }
    // This folder is fixed and does not depend on ApplicationAssetFolder.
    if (assetType == "PlayerSession" && assetBundleName == "debug") return std::string("Assets/Resources/Data/Session");
    return std::string("Assets");
}

} // namespace spectrel::application
