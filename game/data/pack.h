#pragma once
// A pack of levels inside a cluster, with the text keys of its title and body.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/level.h"

namespace engine {
class Sprite;
}

namespace vantor::data {

struct Cluster;

struct Pack {
    std::vector<Level> Levels;          // in authored order
    std::string Id;
    std::string ClusterId;              // owning cluster's id
    std::string Name;                   // short name used in text keys
    std::string IconId;                 // icon name in "PackIconAtlas"
    bool IsTutorial = false;
    bool UseScores = false;
    bool IsBoss = false;
    vantor::data::Cluster* Cluster = nullptr;         // set at load time: the owning cluster
    std::shared_ptr<engine::Sprite> IconSprite; // set at load time from the pack icon atlas

    // "pack_" + (Id for a tutorial pack, Name otherwise) + "_title".
    std::string TitleKey() const;
    // "pack_" + Name + "_body".
    std::string BodyKey() const;
};

void to_json(nlohmann::ordered_json& j, const Pack& pack);
void from_json(const nlohmann::ordered_json& j, Pack& pack);

} // namespace vantor::data
