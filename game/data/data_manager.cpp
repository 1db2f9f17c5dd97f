/*
 * Fills the campaign catalogue in memory and answers lookups from it. Two paths lead in: a routine
 * that loads one kind of asset after another from the archive, and a call that takes records made
 * in code; both use the same keep steps and raise IsReady last. Clusters must come before the two
 * icon atlases, whose sprites are written into the clusters and packs already kept. The clusters
 * own their packs and levels, so the pointers handed out and those in the level index hold only as
 * long as the clusters do.
 */
#include "game/data/data_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "game/data/catalogue_assets.h"
#include "game/data/tutorial_hands.h"
#include "lib/application/content_assets.h"
#include "lib/application/content_manager.h"

namespace vantor::data {
namespace {

using spectrel::application::ContentManager;
using spectrel::data::TutorialDef;

// Engine time passed since `since`. loadAll takes a new start before each load, so each log line
// times that load alone.
std::string Seconds(float since) { return engine::FormatFloat(engine::Time::time - since); }

} // namespace

void DataManager::Start()
{
    // A catalogue filled in code is not replaced by the archive's.
    if (!IsReady) StartRoutine(loadAll());
}

// Looks again once per frame; when the catalogue is already there it waits for no frame at all.
engine::Routine DataManager::WaitUntilReady()
{
    while (!IsReady) co_await engine::Wait::NextFrame();
}

engine::Routine DataManager::loadAll()
{
    // Without a content manager each load below is skipped, yet the routine still sets IsReady, so
    // WaitUntilReady ends and the lookups find nothing.
    ContentManager* content = ContentManager::Instance();
    const std::string archive = ContentManager::GameContentAssetBundleName;
    float start = engine::Time::time;

    if (content)
        co_await content->LoadAllAssets<Cluster>(
            archive, [this](std::vector<std::shared_ptr<Cluster>> loaded) { return onClustersLoaded(std::move(loaded)); });
    engine::Log::Info("Loaded cluster data: " + Seconds(start));
    start = engine::Time::time;

    if (content)
        co_await content->LoadAllAssets<TutorialDef>(
            archive, [this](std::vector<std::shared_ptr<TutorialDef>> loaded) { return onTutorialDefsLoaded(std::move(loaded)); });
    engine::Log::Info("Loaded tutorials: " + Seconds(start));
    start = engine::Time::time;

    if (content)
        co_await content->LoadAllAssets<LevelPalette>(
            archive, [this](std::vector<std::shared_ptr<LevelPalette>> loaded) { return onLevelPalettesLoaded(std::move(loaded)); });
    engine::Log::Info("Loaded level palettes: " + Seconds(start));
    start = engine::Time::time;

    if (content)
        co_await content->LoadAsset<engine::SpriteAtlas>(
            archive, "PackIconAtlas", [this](std::shared_ptr<engine::SpriteAtlas> atlas) { onPackIconAtlasLoaded(atlas); });
    engine::Log::Info("Loaded pack icon atlas: " + Seconds(start));
    start = engine::Time::time;

    if (content)
        co_await content->LoadAsset<engine::SpriteAtlas>(
            archive, "ClusterAtlas", [this](std::shared_ptr<engine::SpriteAtlas> atlas) { onClusterAtlasLoaded(atlas); });
    engine::Log::Info("Loaded cluster atlas: " + Seconds(start));
    start = engine::Time::time;

    if (content)
        co_await content->LoadAsset<engine::SpriteAtlas>(
            archive, TutorialAtlasName, [this](std::shared_ptr<engine::SpriteAtlas> atlas) { TutorialAtlas = std::move(atlas); });
    engine::Log::Info("Loaded tutorial atlas: " + Seconds(start));

    // Set only after the last load, so that code waiting for it does not start on a catalogue
    // still being filled.
    IsReady = true;
}

void DataManager::keepClusters(std::vector<std::shared_ptr<Cluster>> loadedClusters)
{
    // Both are emptied together, because the level index points into the clusters and letting go
    // of these may free the levels.
    clusters.clear();
    levels.clear();
    for (auto& cluster : loadedClusters)
        if (cluster && cluster->IsAvailable) clusters.push_back(cluster);
    engine::Log::Info("Loaded " + std::to_string(loadedClusters.size()) + " clusters, of which " +
                      std::to_string(clusters.size()) + " are available");
    // Sorting before the index is built decides which duplicate wins: when clusters with Index 2
    // and 5 hold the same level id, the level from 2 is entered first and stays. Clusters with
    // equal Index have no guaranteed order, as std::sort is not stable.
    std::sort(clusters.begin(), clusters.end(),
              [](const auto& a, const auto& b) { return SortByIndex(*a, *b) < 0; });
    for (auto& cluster : clusters)
        for (Pack& pack : cluster->Packs) {
            // The links and the index hold addresses inside the Packs and Levels vectors, so
            // adding or removing a pack or level after this point can leave them dangling.
            pack.Cluster = cluster.get();
            for (Level& level : pack.Levels) {
                level.Pack = &pack;
                // A repeated id therefore counts once in GetTotalLevelCount, though each pack
                // still lists its own copy.
                levels.emplace(level.Id, &level); // the first level with an id stays
            }
        }
}

void DataManager::keepTutorials(std::vector<std::shared_ptr<TutorialDef>> loaded)
{
    tutorialDefs.clear();
    for (auto& tutorial : loaded) {
        if (!tutorial) continue;
        // Ids should be unique; a duplicate is reported and the first one kept.
        if (!tutorialDefs.emplace(tutorial->LevelId, tutorial).second)
            engine::Log::Warning("DataManager: duplicate tutorial for level " + tutorial->LevelId);
    }
}

// Adds to the palettes already held, unlike the cluster and tutorial steps, which clear first;
// SetCatalogue therefore empties the map itself.
void DataManager::keepPalettes(std::vector<std::shared_ptr<LevelPalette>> loaded)
{
    for (auto& palette : loaded)
        if (palette) levelPalettes[palette->Id] = palette; // a later palette with the same id wins
}

// Keeps the clusters, then lets one frame pass before ending; the tutorial and palette routines
// below do the same.
engine::Routine DataManager::onClustersLoaded(std::vector<std::shared_ptr<Cluster>> loadedClusters)
{
    keepClusters(std::move(loadedClusters));
    co_await engine::Wait::NextFrame();
}

engine::Routine DataManager::onTutorialDefsLoaded(std::vector<std::shared_ptr<TutorialDef>> loaded)
{
    keepTutorials(std::move(loaded));
    co_await engine::Wait::NextFrame();
}

engine::Routine DataManager::onLevelPalettesLoaded(std::vector<std::shared_ptr<LevelPalette>> loaded)
{
    keepPalettes(std::move(loaded));
    co_await engine::Wait::NextFrame();
}

void DataManager::onPackIconAtlasLoaded(const std::shared_ptr<engine::SpriteAtlas>& atlas)
{
    // Without the atlas the packs keep the icons they have; with it, a pack whose IconId is not
    // found gets "pk-default".
    if (!atlas) return;
    for (auto& cluster : clusters)
        for (Pack& pack : cluster->Packs) {
            auto sprite = atlas->GetSprite(pack.IconId);
            pack.IconSprite = sprite ? sprite : atlas->GetSprite("pk-default");
        }
}

void DataManager::onClusterAtlasLoaded(const std::shared_ptr<engine::SpriteAtlas>& atlas)
{
    // There is no default picture here, and a missing atlas clears the sprite of each cluster
    // instead of leaving it.
    for (auto& cluster : clusters) cluster->RadialSprite = atlas ? atlas->GetSprite(cluster->ImageId) : nullptr;
}

void DataManager::SetCatalogue(std::vector<Cluster> loadedClusters, std::vector<TutorialDef> loadedTutorials,
                               std::vector<LevelPalette> loadedPalettes)
{
    // The keep steps take shared pointers, as the archive loads deliver them, so each record is
    // first moved into one of its own.
    std::vector<std::shared_ptr<Cluster>> c;
    for (auto& cluster : loadedClusters) c.push_back(std::make_shared<Cluster>(std::move(cluster)));
    std::vector<std::shared_ptr<TutorialDef>> t;
    for (auto& tutorial : loadedTutorials) t.push_back(std::make_shared<TutorialDef>(std::move(tutorial)));
    std::vector<std::shared_ptr<LevelPalette>> p;
    for (auto& palette : loadedPalettes) p.push_back(std::make_shared<LevelPalette>(std::move(palette)));
    keepClusters(std::move(c));
    keepTutorials(std::move(t));
    levelPalettes.clear();
    keepPalettes(std::move(p));
    IsReady = true;
}

Cluster* DataManager::GetCluster(const std::string& clusterId) const
{
    for (const auto& cluster : clusters)
        if (cluster->Id == clusterId) return cluster.get();
    return nullptr;
}

// Searches in campaign order, so the first pack with a repeated id is the one returned.
Pack* DataManager::GetPack(const std::string& packId) const
{
    for (const auto& cluster : clusters)
        for (Pack& pack : cluster->Packs)
            if (pack.Id == packId) return &pack;
    return nullptr;
}

Level* DataManager::GetLevel(const std::string& levelId) const
{
    auto it = levels.find(levelId);
    return it == levels.end() ? nullptr : it->second;
}

const TutorialDef* DataManager::GetTutorialForLevel(const std::string& levelId) const
{
    auto it = tutorialDefs.find(levelId);
    return it == tutorialDefs.end() ? nullptr : it->second.get();
}

const spectrel::data::Palette* DataManager::GetPaletteForLevel(const std::string& paletteId) const
{
    auto it = levelPalettes.find(paletteId);
    // Points at the colours inside the stored palette, so the result lasts only while that palette
    // is held.
    return it == levelPalettes.end() ? nullptr : &it->second->Palette;
}

std::vector<Pack*> DataManager::GetNonTutorialPacks() const
{
    std::vector<Pack*> packs;
    for (const auto& cluster : clusters)
        for (Pack& pack : cluster->Packs)
            if (!pack.IsTutorial) packs.push_back(&pack);
    return packs;
}

bool DataManager::HasAnyBossPacks(const Cluster& cluster)
{
    for (const Pack& pack : cluster.Packs)
        if (pack.IsBoss) return true;
    return false;
}

// Lower is better: with a PerfectScore of 7, scores 6 and 7 pass and 8 does not.
bool DataManager::DidGetPerfectScore(const Level& level, int score) { return score <= level.PerfectScore; }

bool DataManager::DidBeatAverageScore(const Level& level, int score) const
{
    // With no source the average counts as unknown, and an unknown average gives false even for a
    // perfect score.
    int average = AverageScoreSource ? AverageScoreSource(level.Id) : -1;
    if (average < 0) return false;
    if (score < average) return true;
    // A score that is not below the average counts only when it equals PerfectScore: with an
    // average of 12, 11 has already passed, while 12 passes if PerfectScore is 12 and fails if it
    // is 10.
    return score == level.PerfectScore;
}

// Compares instead of subtracting, so values far apart cannot overflow.
int DataManager::SortByIndex(const Cluster& a, const Cluster& b) { return a.Index < b.Index ? -1 : (a.Index > b.Index ? 1 : 0); }

} // namespace vantor::data
