#pragma once
// The generated campaign: clusters of packs of levels, each level with its board definition,
// optional tutorial and optional forced palette, plus the title boards and the average-score table.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/cluster.h"
#include "game/data/level_palette.h"
#include "lib/data/board_def.h"
#include "lib/data/tutorial_def.h"
#include "tools/content/palette_check.h"
#include "tools/content/tiling.h"

namespace vantor::content {

struct LevelContent {
    std::string LevelId;
    spectrel::data::BoardDef Board;
    Tiling Tiles;                                    // the geometry the board was made from
    std::optional<spectrel::data::TutorialDef> Tutorial;
    std::optional<vantor::data::LevelPalette> ForcedPalette;
    std::array<float, VisionCount> Distances{};      // of the board's own palette
    int ClusterIndex = 0;                            // campaign index of its cluster (0 = tutorial)
    int ThemeIndex = -1;                             // the pack theme its colours come from
};

struct Campaign {
    std::vector<vantor::data::Cluster> Clusters;     // records as stored, in campaign order
    std::vector<LevelContent> Levels;                // every level, in campaign order
    std::vector<spectrel::data::BoardDef> TitleBoards;
    std::vector<std::pair<std::string, int>> AverageScores; // level id -> built-in average moves
};

// Builds the whole campaign for a seed; the same seed always gives the same campaign. Pack i takes
// its colours from themes[i] (the whole colour wheel past the end of the list).
Campaign GenerateCampaign(uint64_t seed, const std::vector<ThemePalette>& themes);

// A board definition of the tiling with its palette, gradient rectangle and noise.
spectrel::data::BoardDef MakeBoardDef(const std::string& assetName, const Tiling& tiling,
                                      const spectrel::data::Palette& palette, float voronoiNoise, bool isSecret);

// The geometry of a board definition (shapes by Type, tiles with their placements), so stored boards
// can be checked like generated ones.
Tiling TilingFromBoardDef(const spectrel::data::BoardDef& board);

// Every problem of the generated content: duplicate ids, perfect scores that differ from the
// board's, malformed boards, tutorials that do not fit their boards, tile colours closer than
// MinTileColorDistance. Empty when the campaign is sound.
std::vector<std::string> CheckCampaign(const Campaign& campaign);

// The first clusters (by campaign index, the tutorial being 0) lock at least the tiles at the corners.
constexpr int AnchoredClusters = 3;
// A new player's tutorial cluster takes at most this many swaps in all, a pinch tutorial at most
// this many.
constexpr int MaxTutorialSwaps = 60;
constexpr int MaxPinchTutorialScore = 10;

// Whether the tile nearest each corner of the board is locked.
bool CornersLocked(const Tiling& tiling);

// The problem with a tutorial on its board, or empty when it fits.
std::string CheckTutorial(const spectrel::data::TutorialDef& tutorial, const spectrel::data::BoardDef& board);

// The cluster that holds this many packs: the tunnel of the end sequence wants 120 non-tutorial packs.
constexpr int CampaignPackCount = 120;

} // namespace vantor::content
