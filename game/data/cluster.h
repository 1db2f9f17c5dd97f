#pragma once
// A cluster of packs: one asset per cluster in "gamecontent", holding its packs and their levels.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/pack.h"

namespace vantor::data {

struct Cluster {
    int Index = 0;                      // sort key of the campaign order
    std::string Id;
    int XpRequired = 0;
    std::vector<Pack> Packs;            // in authored order
    bool IsAvailable = false;           // only available clusters enter the catalogue
    std::string ImageId;                // picture name in "ClusterAtlas"
    std::shared_ptr<engine::Sprite> RadialSprite; // set at load time from the cluster atlas
    bool IsAvailableForDivination = false;        // may supply daily puzzles
    int MusicIndex = 0;

    // True when the first pack is a tutorial pack.
    bool IsTutorial() const { return !Packs.empty() && Packs.front().IsTutorial; }
};

void to_json(nlohmann::ordered_json& j, const Cluster& cluster);
void from_json(const nlohmann::ordered_json& j, Cluster& cluster);

} // namespace vantor::data
