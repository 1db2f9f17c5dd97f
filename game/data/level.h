#pragma once
// One campaign level: which board it plays, its perfect score and the palette it may force.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace spectrel::data {
struct BoardDef;
}

namespace vantor::data {

struct Pack;

enum class PaletteComplexity { Lo = 0, Hi = 1 };

struct Level {
    std::string Id;                     // key of every per-level record (scores, states, averages)
    bool IsSecret = false;
    int PerfectScore = 0;
    std::shared_ptr<::spectrel::data::BoardDef> BoardDef; // authoring reference; boards load by BoardAssetName
    vantor::data::Pack* Pack = nullptr;               // set at load time: the owning pack
    std::string BaseBoardId;            // authored; not read by the game
    std::string BoardAssetName;         // board definition in "gamecontent"
    std::string BoardPaletteName;       // Id of the LevelPalette that forces the colours
    vantor::data::PaletteComplexity PaletteComplexity = vantor::data::PaletteComplexity::Lo;
    int PaletteIndex = -1;              // 0 or more: level select forces BoardPaletteName
};

// Authored fields only; load-time links (Pack) and the authoring reference are not stored.
void to_json(nlohmann::ordered_json& j, const Level& level);
void from_json(const nlohmann::ordered_json& j, Level& level);

} // namespace vantor::data
