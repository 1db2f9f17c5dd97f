#pragma once
// The read-only campaign catalogue: clusters, packs, levels, tutorials, level palettes and icon sprites,
// loaded once from "gamecontent" when the component first runs.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "game/data/cluster.h"
#include "game/data/level_palette.h"
#include "lib/data/palette.h"
#include "lib/data/tutorial_def.h"

namespace engine {
class SpriteAtlas;
}

namespace vantor::data {

class DataManager : public engine::SingletonComponent<DataManager> {
public:
    bool IsReady = false;

    // Where DidBeatAverageScore gets a level's average (negative when unknown); the start-up points it
    // at the average-score service. Empty: no average is known.
    std::function<int(const std::string& levelId)> AverageScoreSource;
    // The tutorials' hand pictures, read while the game loads so the first level does not decode them
    // on the frame it appears; none when the catalogue was made in code.
    std::shared_ptr<engine::SpriteAtlas> TutorialAtlas;

    // Ends in the frame in which IsReady is true.
    engine::Routine WaitUntilReady();

    const std::vector<std::shared_ptr<Cluster>>& GetClusters() const { return clusters; }
    Cluster* GetCluster(const std::string& clusterId) const;
    Pack* GetPack(const std::string& packId) const;
    Level* GetLevel(const std::string& levelId) const;
    const spectrel::data::TutorialDef* GetTutorialForLevel(const std::string& levelId) const;
    // The key is a palette Id: callers pass a level's BoardPaletteName.
    const spectrel::data::Palette* GetPaletteForLevel(const std::string& paletteId) const;
    // Every pack of every cluster in order, tutorial packs left out.
    std::vector<Pack*> GetNonTutorialPacks() const;
    static bool HasAnyBossPacks(const Cluster& cluster);
    int GetTotalLevelCount() const { return int(levels.size()); }
    static bool DidGetPerfectScore(const Level& level, int score);
    bool DidBeatAverageScore(const Level& level, int score) const;
    static int GetXpRequiredForDailyPuzzle() { return 40; }
    // Negative, zero or positive like a three-way comparison of the two Index values.
    static int SortByIndex(const Cluster& a, const Cluster& b);

    // Fills the catalogue from records made in code, through the same steps as loading from the
    // archive (availability filter, sort, links, duplicate rules), and marks it ready; the archive is then
    // not loaded. For tests and tools.
    void SetCatalogue(std::vector<Cluster> loadedClusters, std::vector<spectrel::data::TutorialDef> loadedTutorials,
                      std::vector<LevelPalette> loadedPalettes);

protected:
    void Start() override;

private:
    std::vector<std::shared_ptr<Cluster>> clusters;
    std::map<std::string, std::shared_ptr<spectrel::data::TutorialDef>> tutorialDefs;
    std::map<std::string, Level*> levels;
    std::map<std::string, std::shared_ptr<LevelPalette>> levelPalettes;

    engine::Routine loadAll();
    engine::Routine onClustersLoaded(std::vector<std::shared_ptr<Cluster>> loadedClusters);
    engine::Routine onTutorialDefsLoaded(std::vector<std::shared_ptr<spectrel::data::TutorialDef>> loaded);
    engine::Routine onLevelPalettesLoaded(std::vector<std::shared_ptr<LevelPalette>> loaded);
    void onPackIconAtlasLoaded(const std::shared_ptr<engine::SpriteAtlas>& atlas);
    void onClusterAtlasLoaded(const std::shared_ptr<engine::SpriteAtlas>& atlas);

    void keepClusters(std::vector<std::shared_ptr<Cluster>> loadedClusters);
    void keepTutorials(std::vector<std::shared_ptr<spectrel::data::TutorialDef>> loaded);
    void keepPalettes(std::vector<std::shared_ptr<LevelPalette>> loaded);
};

} // namespace vantor::data
