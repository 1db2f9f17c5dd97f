/*
 * Builds the whole campaign from one seed and checks the finished result. Tutorial boards come
 * first, straight from the campaign's generator; the other levels are planned in order as jobs,
 * built on several threads, then collected in that same order into records and boards. Built-in
 * averages and title boards follow, drawn from the campaign's generator again, so the order of its
 * draws decides the outcome. A board that finds no passing palette is still handed on, and
 * CheckCampaign measures everything afresh and returns its findings as text lines.
 */
#include "tools/content/campaign.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "lib/data/board_def_asset.h"
#include "tools/content/board_checks.h"

namespace vantor::content {

using spectrel::data::BoardDef;
using spectrel::data::Palette;
using spectrel::data::TutorialDef;
using spectrel::data::TutorialType;

namespace {

// Palettes are re-drawn (this many times per strength stage) until they pass; a board that still
// fails is rebuilt a little smaller.
constexpr int kPaletteAttempts = 40;

// The largest board of each family. Families whose big boards rarely find a passing palette stop
// earlier, which keeps generation quick.
int FamilyCap(Family family) {
    // MakeCampaign's size curve is clamped to this cap, so lowering a number here flattens the end
    // of the campaign for that family and leaves the smaller boards alone.
    switch (family) {
    case Family::MixedRectangles:
    case Family::Mosaic:
    case Family::Cairo: return 240;
    default: return 300;
    }
}

// Pads with zeros on the left so that ids sort as text in number order: Pad(7, 3) gives "007". A
// number already wider than the width is kept whole, because the count of zeros is held at 0 or
// more before the cast to an unsigned size.
std::string Pad(int value, int width) {
    std::string s = std::to_string(value);
    return std::string(static_cast<size_t>(std::max(0, width - static_cast<int>(s.size()))), '0') + s;
}

// The movable types in first-seen order with their tile counts.
std::vector<std::pair<std::string, int>> MovableTypes(const BoardDef& board) {
    std::vector<std::pair<std::string, int>> types;
    for (const auto& tile : board.Tiles) {
        if (tile.Locked) continue;
        // A linear search over a vector, not a map, because the order matters: MakeTutorial writes
        // its tile orders in this order and demonstrates the swap on the first of them.
        auto it = std::find_if(types.begin(), types.end(), [&](const auto& t) { return t.first == tile.Shape; });
        if (it == types.end()) types.push_back({tile.Shape, 1});
        else ++it->second;
    }
    return types;
}

// A fixed start for a tutorial: each movable type in one cycle (so the perfect score holds), and a
// demonstrated swap that sends tile 0 home.
TutorialDef MakeTutorial(const std::string& levelId, TutorialType type, const BoardDef& board) {
    TutorialDef tutorial;
    tutorial.name = "tut_" + levelId;
    tutorial.LevelId = levelId;
    tutorial.TutorialType = type;
    for (const auto& [shape, count] : MovableTypes(board)) {
        spectrel::data::OrderWrapper order;
        order.ShapeGroup = shape;
        // Each entry points at the next tile and the last one back at 0, so three tiles get 1, 2,
        // 0. That is a single cycle through all of them, the form CheckTutorial demands.
        for (int k = 0; k < count; ++k) order.Ordering.push_back((k + 1) % count);
        tutorial.TileOrders.push_back(order);
    }
    // A board without movable tiles has no orders, so the swap fields keep their defaults and
    // front() is not called on an empty list.
    if (!tutorial.TileOrders.empty()) {
        const auto& first = tutorial.TileOrders.front();
        tutorial.TutorialTileSwapFirst = {first.ShapeGroup, 0};
        // The last position holds the entry 0, as in 1, 2, 0 where position 2 holds 0, so swapping
        // it with position 0 solves a tile. With one movable tile both indices would be 0, which
        // CheckTutorial rejects; the plans therefore keep at least three.
        tutorial.TutorialTileSwapSecond = {first.ShapeGroup, static_cast<int32_t>(first.Ordering.size()) - 1};
    }
    return tutorial;
}

bool HasLockedTile(const BoardDef& board) {
    return std::any_of(board.Tiles.begin(), board.Tiles.end(), [](const auto& tile) { return tile.Locked; });
}

// A tiling with the palette last drawn for it and the distances measured for that palette, one per
// kind of vision. After a failed search the colours and distances are those of the last attempt,
// not of the best one.
struct BoardResult {
    Tiling Tiles;
    Palette Colours;
    std::array<float, VisionCount> Distances{};
};

// Draws theme palettes, stronger stage by stage, until one keeps the tiles apart by `floor`.
bool DrawPassingPalette(const Tiling& tiling, const ThemePalette& theme, float floor, Rng& rng, BoardResult& result) {
    // The rectangle and the direction depend on the tiling alone, so they are worked out once for
    // all attempts. Locks must be set before this call, since the tiling is measured as it stands.
    const engine::Rect rect = PivotRect(tiling);
    const bool alongHeight = tiling.Height >= tiling.Width;
    // Stage 0 gets all its attempts before stage 1 is tried, so a board ends with the lowest stage
    // that passed. The number of draws taken from rng depends on how soon one passes, which shifts
    // whatever the caller draws next.
    for (int stage = 0; stage <= MaxPaletteStage; ++stage)
        for (int attempt = 0; attempt < kPaletteAttempts; ++attempt) {
            result.Colours = DrawThemePalette(theme, stage, alongHeight, rng);
            result.Distances = MinSameShapeDistances(tiling, result.Colours, rect, floor);
            if (PassesThreshold(result.Distances, floor)) return true;
        }
    return false;
}

// A board whose tiles the theme's colours keep apart: a board that cannot carry the floor even with
// the strongest corners is rebuilt with fewer tiles, never given a lower floor.
BoardResult MakeColouredTiling(Family family, int count, double aspect, LockPattern locks, bool anchorCorners,
                               const ThemePalette& theme, float floor, Rng& rng) {
    // Each round makes a new tiling, locks it and only then looks for colours. Since rng has moved
    // on, a rebuilt board differs in more than its tile count.
    for (;;) {
        BoardResult result;
        result.Tiles = MakeTiling(family, count, aspect, rng);
        ApplyLocks(result.Tiles, locks, rng, anchorCorners);
        if (DrawPassingPalette(result.Tiles, theme, floor, rng, result)) return result;
        // Nothing passes even on a tiny board: hand it on, and the final check reports it.
        if (count <= 8) return result;
        // Shrinks by 15 percent in whole numbers: 100 goes to 85, then 72, then 61. The lower
        // bound of 8 matches the exit test above, so the loop ends: 9 would give 7, is raised to
        // 8, and the next round returns whatever it finds.
        count = std::max(8, count * 85 / 100);
    }
}

// The locks of a campaign level: the first clusters always anchor their corners; later the locks
// thin out, and from c4 on some levels have none (one in five up to c6, two in five after).
struct LockChoice {
    // Pattern and Corners are handed to ApplyLocks separately, so corners can be anchored under
    // any pattern, including one that would not lock them itself.
    LockPattern Pattern;
    bool Corners;
};
LockChoice LocksFor(int clusterIndex, int global) {
    // This bound must not fall below AnchoredClusters, because CheckCampaign reports an unlocked
    // corner in every level up to that cluster.
    if (clusterIndex <= 3) {
        // Stepping by 7 through four entries visits each of them once in any four levels running:
        // levels 0 to 3 take entries 3, 2, 1, 0, which are Sparse, Stripes, Border and Corners.
        const LockPattern early[] = {LockPattern::Corners, LockPattern::Border, LockPattern::Stripes, LockPattern::Sparse};
        return {early[(global * 7 + 3) % 4], true};
    }
    // Five entries, and 7 shares no factor with 5, so each entry comes up once in any five levels
    // running: levels 0 to 4 take entries 3, 0, 2, 4, 1. The number of None entries is thus the
    // exact share of levels without locks.
    const LockPattern middle[] = {LockPattern::Corners, LockPattern::Stripes, LockPattern::Sparse, LockPattern::None,
                                  LockPattern::Border};
    const LockPattern late[] = {LockPattern::Sparse, LockPattern::None, LockPattern::Corners, LockPattern::None,
                                LockPattern::Stripes};
    // Both tables must keep the same length, since one modulus serves them both; a table with
    // another number of entries would need its own.
    return {(clusterIndex <= 6 ? middle : late)[(global * 7 + 3) % 5], false};
}

// The pool only grows, from 4 families to 7, 10 and then 12. New families go at the end, so the
// earlier ones keep their indices, but a changed size still moves the picks that GenerateCampaign
// makes by remainder.
std::vector<Family> FamilyPool(int campaignCluster) {
    std::vector<Family> pool = {Family::Square, Family::Brick, Family::Hexagonal, Family::Strips};
    if (campaignCluster >= 2) pool.insert(pool.end(), {Family::Triangular, Family::Diamonds, Family::MixedRectangles});
    if (campaignCluster >= 3) pool.insert(pool.end(), {Family::OctagonSquare, Family::Rhombille, Family::Mosaic});
    if (campaignCluster >= 4) pool.insert(pool.end(), {Family::Cairo, Family::Rings});
    return pool;
}

// Count is the size asked of MakeTiling, while Movable is the upper limit KeepFewMovable works to.
struct TutorialLevelPlan {
    Family Kind;
    int Count;
    // How many tiles of one type stay movable; the rest are locked. Three at least, so the
    // demonstrated swap leaves the player a swap of their own.
    int Movable;
};

// Id serves as pack id and pack name, as the tail of the icon id and as the start of every level
// id in the pack, as in "tut_tap_2".
struct TutorialPackPlan {
    const char* Id;
    TutorialType Type;
    std::vector<TutorialLevelPlan> Levels;
};

// Small first steps: the whole cluster takes 46 swaps. The pinch boards are big enough that their
// tiles want zooming on a phone, with only a handful to move.
const std::vector<TutorialPackPlan>& TutorialPlans() {
    // Built once on the first call and kept for the life of the program, so the reference handed
    // out and the plans reached through it stay valid.
    static const std::vector<TutorialPackPlan> plans = {
        {"tut_drag", TutorialType::DragSwap, {{Family::Square, 12, 3}, {Family::Square, 16, 5}, {Family::Hexagonal, 20, 8}}},
        {"tut_tap", TutorialType::TapSwap, {{Family::Square, 16, 3}, {Family::Triangular, 24, 8}, {Family::Brick, 30, 10}}},
        {"tut_pinch", TutorialType::PinchZoom, {{Family::Square, 130, 8}, {Family::Hexagonal, 170, 9}}},
    };
    return plans;
}

// Keeps `movable` tiles of the first shape near the board's middle movable; locks the rest.
void KeepFewMovable(Tiling& tiling, int movable) {
    const P2 centre{tiling.Width / 2, tiling.Height / 2};
    std::vector<size_t> order(tiling.Tiles.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices, not tiles, so the tiling keeps its order. The sort is stable: tiles equally
    // far from the middle, common on a regular grid, stay in tile order, and the same ones are
    // picked on every run.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        auto d = [&](size_t i) { return std::hypot(tiling.Tiles[i].Pos.x - centre.x, tiling.Tiles[i].Pos.y - centre.y); };
        return d(a) < d(b);
    });
    // Everything is locked first, so the loop below only has to release the chosen few, and tiles
    // of other shapes and decorations stay locked.
    for (PlacedTile& t : tiling.Tiles) t.Locked = true;
    // The tile nearest the middle decides the shape, so the tiling must hold at least one tile. If
    // fewer than `movable` tiles have that shape, fewer are released.
    const int shape = tiling.Tiles[order.front()].ShapeIndex;
    int kept = 0;
    for (size_t i : order)
        if (kept < movable && tiling.Tiles[i].ShapeIndex == shape && !tiling.Tiles[i].Decoration) {
            tiling.Tiles[i].Locked = false;
            ++kept;
        }
}

// Fills the fields that follow from the board. GenerateCampaign adds the rest afterwards: the
// level palette, and for tutorials the deduction for the demonstrated swap.
vantor::data::Level MakeLevelRecord(const std::string& id, const std::string& assetName, const BoardDef& board,
                                    Family family) {
    vantor::data::Level level;
    level.Id = id;
    level.IsSecret = board.IsSecret;
    level.PerfectScore = board.CalculatePerfectScore();
    level.BaseBoardId = FamilyName(family);
    level.BoardAssetName = assetName;
    // Counts locked tiles too. A board of exactly 120 tiles is still Lo; 121 makes it Hi.
    level.PaletteComplexity =
        board.Tiles.size() > 120 ? vantor::data::PaletteComplexity::Hi : vantor::data::PaletteComplexity::Lo;
    return level;
}

// One campaign level as planned, and the board made for it.
struct LevelJob {
    std::string Id, Asset;
    Family Kind = Family::Square;
    int Count = 0;
    double Aspect = 1;
    LockChoice Locks{LockPattern::None, false};
    bool Secret = false, WantsLevelPalette = false;
    double Noise = 0;
    // Points into the caller's list of themes or at the fallback wheel, and owns neither. Both
    // have to outlive the threads that read it.
    const ThemePalette* Theme = nullptr;
    int ThemeIndex = -1, ClusterIndex = 0;
    float Floor = MinTileColorDistance;
    uint64_t Seed = 0;
    // Board and LevelPalette are the results, written by the thread that runs the job; the fields
    // before them are set during planning.
    BoardResult Board;
    std::optional<Palette> LevelPalette;
};

// Runs work(0..count-1) on a few threads, each taking the next index as it finishes one.
void RunInParallel(size_t count, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic increment hands each index to one thread only. Every worker overshoots by one
        // index when the work runs out, which is harmless because the bound is tested before the
        // call.
        for (size_t i = next++; i < count; i = next++) work(i);
    };
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works as well, so at most five threads are added to
    // it.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    // The workers hold references to locals of this function and to `work`, so all of them must
    // end before it returns.
    for (std::thread& thread : pool) thread.join();
}

} // namespace

// Takes the tile whose position, not outline, lies nearest each corner of the board, and asks that
// it be locked. One tile may serve several corners on a tiny board. A tiling without tiles passes.
bool CornersLocked(const Tiling& tiling) {
    const P2 corners[] = {{0, 0}, {tiling.Width, 0}, {0, tiling.Height}, {tiling.Width, tiling.Height}};
    for (P2 corner : corners) {
        const auto nearest = std::min_element(tiling.Tiles.begin(), tiling.Tiles.end(), [&](const PlacedTile& a, const PlacedTile& b) {
            return std::hypot(a.Pos.x - corner.x, a.Pos.y - corner.y) < std::hypot(b.Pos.x - corner.x, b.Pos.y - corner.y);
        });
        if (nearest != tiling.Tiles.end() && !nearest->Locked) return false;
    }
    return true;
}

// Turns a tiling into the board record, narrowing its numbers to float. Tiles name their shape by
// type rather than by index, so the types within a tiling must differ; TilingFromBoardDef goes the
// other way.
BoardDef MakeBoardDef(const std::string& assetName, const Tiling& tiling, const Palette& palette, float voronoiNoise,
                      bool isSecret) {
    BoardDef def;
    def.name = assetName;
    def.Name = assetName;
    for (const TileShape& shape : tiling.Shapes) {
        spectrel::data::ShapeDef s;
        s.Type = shape.Type;
        for (P2 v : shape.Vertices) s.Vertices.push_back({static_cast<float>(v.x), static_cast<float>(v.y)});
        s.RotationaSymmetry = shape.RotationaSymmetry;
        def.Shapes.push_back(s);
    }
    for (const PlacedTile& tile : tiling.Tiles) {
        spectrel::data::TileDef t;
        t.Shape = tiling.Shapes[static_cast<size_t>(tile.ShapeIndex)].Type;
        t.Pos = {static_cast<float>(tile.Pos.x), static_cast<float>(tile.Pos.y)};
        // Rounds to thousandths of a degree. The rounding can reach a full turn, as 359.9996
        // becomes 360, so the next line folds that back to 0.
        t.Rot = static_cast<float>(std::round(tile.Rot * 1000.0) / 1000.0);
        if (t.Rot >= 360.0f) t.Rot = 0;
        t.Locked = tile.Locked;
        def.Tiles.push_back(t);
    }
    const float w = static_cast<float>(tiling.Width), h = static_cast<float>(tiling.Height);
    // Centre and size, so the board runs from 0 to its width and from 0 to its height, the same
    // frame in which CornersLocked places the corners.
    def.Bounds = engine::Bounds({w / 2, h / 2, 0}, {w, h, 0});
    def.IsSecret = isSecret;
    def.Palette = palette;
    // The same rectangle that DrawPassingPalette and CheckCampaign measure colours with. Another
    // one here would make the measured distances say nothing about this board.
    def.ColorRect = PivotRect(tiling);
    def.VoronoiNoise = voronoiNoise;
    def.Tags = {FamilyName(tiling.Kind)};
    return def;
}

// Every draw from `rng` moves the ones after it, so adding, removing or reordering a draw changes
// the rest of the campaign for a given seed.
Campaign GenerateCampaign(uint64_t seed, const std::vector<ThemePalette>& themes) {
    Campaign campaign;
    Rng rng(seed);
    // Pack i, in campaign order, takes theme i: its title, its text and its colours.
    const ThemePalette wheel{"", 0, 360, 0.4f, 0.9f, 0.12f, "every colour"};
    int themeIndex = 0;
    // Each call uses up one theme, the tutorial packs taking 0 to 2 and the campaign packs the
    // next 120. Past the end of the list every pack gets the wheel, while the index goes on
    // counting. The result is a reference, and jobs keep its address.
    auto nextTheme = [&]() -> const ThemePalette& {
        const int i = themeIndex++;
        return i < static_cast<int>(themes.size()) ? themes[static_cast<size_t>(i)] : wheel;
    };

    // The tutorial cluster comes first: drag-swap, tap-swap and pinch-zoom.
    vantor::data::Cluster tutorial;
    tutorial.Index = 0;
    tutorial.Id = "tutorial";
    tutorial.XpRequired = 0;
    tutorial.IsAvailable = true;
    tutorial.ImageId = "cl-tutorial";
    tutorial.IsAvailableForDivination = false;
    tutorial.MusicIndex = 0;
    // Stays set across all tutorial packs, so just the first tutorial board with a locked tile
    // carries the explanation.
    bool lockedTilesExplained = false;
    for (const TutorialPackPlan& plan : TutorialPlans()) {
        vantor::data::Pack pack;
        pack.Id = plan.Id;
        pack.ClusterId = tutorial.Id;
        pack.Name = plan.Id;
        pack.IconId = std::string("pk-") + plan.Id;
        pack.IsTutorial = true;
        pack.UseScores = false;
        const ThemePalette& theme = nextTheme();
        for (size_t k = 0; k < plan.Levels.size(); ++k) {
            const TutorialLevelPlan& lp = plan.Levels[k];
            const std::string id = std::string(plan.Id) + "_" + std::to_string(k + 1);
            const std::string asset = "b_" + id;
            BoardResult board;
            board.Tiles = MakeTiling(lp.Kind, lp.Count, 1.3, rng);
            KeepFewMovable(board.Tiles, lp.Movable);
            // The outcome is not tested here. If nothing passes, the last palette drawn stays on
            // the board and CheckCampaign reports it against the same floor.
            DrawPassingPalette(board.Tiles, theme, MinTileColorDistanceFor(0), rng, board);
            LevelContent content;
            content.LevelId = id;
            content.ClusterIndex = 0;
            content.ThemeIndex = themeIndex - 1;
            content.Board = MakeBoardDef(asset, board.Tiles, board.Colours,
                                         static_cast<float>(std::min(0.05, SafeVoronoiNoise(board.Tiles))), false);
            content.Tiles = board.Tiles;
            content.Distances = board.Distances;
            content.Tutorial = MakeTutorial(id, plan.Type, content.Board);
            if (!lockedTilesExplained && HasLockedTile(content.Board)) content.Tutorial->ExplainsLockedTiles = lockedTilesExplained = true;
            pack.Levels.push_back(MakeLevelRecord(id, asset, content.Board, lp.Kind));
            // The player does not make the demonstrated swaps, so they come off the score.
            // CheckCampaign takes the same number off before it compares.
            pack.Levels.back().PerfectScore -= spectrel::data::DemonstratedSwaps(plan.Type);
            // The move empties `content`, so the level record, which reads its board, has to be
            // made before this.
            campaign.Levels.push_back(std::move(content));
        }
        tutorial.Packs.push_back(pack);
    }
    campaign.Clusters.push_back(tutorial);

    // Nine campaign clusters holding 120 packs: more packs and bigger boards as the campaign goes on.
    const int packsPerCluster[] = {8, 10, 12, 13, 14, 15, 15, 16, 17};
    // The total must be known before planning starts, because a level's size depends on how far
    // along the whole campaign it lies.
    int totalLevels = 0;
    std::vector<std::vector<int>> levelCounts;
    for (int c = 0; c < 9; ++c) {
        levelCounts.emplace_back();
        for (int p = 0; p < packsPerCluster[c]; ++p) {
            const bool boss = p == packsPerCluster[c] - 1;
            // Every third pack has one level more, and so has every ordinary pack from the fifth
            // cluster on; the closing boss pack has three. The first cluster thus gets 5, 4, 4, 5,
            // 4, 4, 5 and 3, which makes 34.
            const int n = boss ? 3 : 4 + (p % 3 == 0 ? 1 : 0) + (c >= 4 ? 1 : 0);
            levelCounts.back().push_back(n);
            totalLevels += n;
        }
    }
    // The levels are planned in campaign order from the campaign's generator; each board is then
    // made from a generator of its own (seeded by its place), so the boards are built in parallel
    // and the campaign stays the same for a seed.
    std::vector<LevelJob> jobs;
    // Starts with the eight tutorial levels, so they count towards reaching the second cluster: 8
    // + 34 = 42 levels come before it, and 42 * 7 / 10 asks for 29.
    int levelsSoFar = static_cast<int>(campaign.Levels.size());
    int global = 0, packNumber = 0;
    for (int c = 0; c < 9; ++c) {
        vantor::data::Cluster cluster;
        cluster.Index = c + 1;
        cluster.Id = "c" + std::to_string(c + 1);
        // Most of the levels before a cluster must be solved to reach it.
        cluster.XpRequired = c == 0 ? 0 : levelsSoFar * 7 / 10;
        cluster.IsAvailable = true;
        cluster.ImageId = "cl-" + cluster.Id;
        cluster.IsAvailableForDivination = true;
        cluster.MusicIndex = c % 3;
        const std::vector<Family> pool = FamilyPool(c + 1);
        // packNumber runs on across clusters, which keeps the pack ids unique from "p001" to
        // "p120" and moves the choice of family along.
        for (int p = 0; p < packsPerCluster[c]; ++p, ++packNumber) {
            vantor::data::Pack pack;
            pack.Id = "p" + Pad(packNumber + 1, 3);
            pack.ClusterId = cluster.Id;
            pack.Name = pack.Id;
            pack.IconId = "pk-" + pack.Id;
            pack.UseScores = true;
            pack.IsBoss = p == packsPerCluster[c] - 1;
            const ThemePalette& theme = nextTheme();
            const int n = levelCounts[static_cast<size_t>(c)][static_cast<size_t>(p)];
            // The pack's main family. With the four families of the first cluster, packs 0 to 3
            // give remainders 0, 1, 2, 3, so neighbouring packs differ.
            const Family main = pool[static_cast<size_t>((packNumber * 5) % static_cast<int>(pool.size()))];
            for (int k = 0; k < n; ++k, ++global) {
                LevelJob job;
                job.Id = pack.Id + "_" + std::to_string(k + 1);
                job.Asset = "b_" + job.Id;
                // Progress from 0 at the first level to 1 at the last. The lower bound of 1 keeps
                // the division defined.
                const double t = static_cast<double>(global) / std::max(1, totalLevels - 1);
                // Levels at even k, and all boss levels, use the main family. The others shift the
                // index by k, which here is 1, 3 or 5 and no multiple of a pool size, so they get
                // a different family.
                job.Kind = (k % 2 == 0 || pack.IsBoss)
                               ? main
                               : pool[static_cast<size_t>((packNumber * 5 + k) % static_cast<int>(pool.size()))];
                // Size grows along the campaign, and within a pack from 0.85 to 1.15 of that. The
                // first level comes to 12 * 0.85 = 10.2 and is raised to 14; the very last, a
                // boss, comes to 300 * 1.15 * 1.15, about 397, and is cut to its family's cap.
                double target = (12 + 288 * std::pow(t, 1.3)) * (0.85 + 0.3 * k / std::max(1, n - 1));
                if (pack.IsBoss) target *= 1.15;
                job.Count = std::clamp(static_cast<int>(target), 14, FamilyCap(job.Kind));
                job.Locks = LocksFor(c + 1, global);
                job.Aspect = rng.Range(1.0, 1.5);
                // The last level of every fourth pack is secret, unless that pack is the boss. In
                // the first cluster that leaves only the fourth pack, since the eighth is the
                // boss.
                job.Secret = !pack.IsBoss && p % 4 == 3 && k == n - 1;
                job.Noise = rng.Range(0.04, 0.12);
                job.Theme = &theme;
                job.ThemeIndex = themeIndex - 1;
                job.ClusterIndex = c + 1;
                job.Floor = MinTileColorDistanceFor(c + 1);
                // One level in five, starting with the third: 2, 7, 12 and so on.
                job.WantsLevelPalette = global % 5 == 2;
                // Unsigned arithmetic, so a large seed wraps around in a defined way. Within a
                // campaign the levels' seeds lie 7919 apart, so no two are equal.
                job.Seed = seed * 1000003u + static_cast<uint64_t>(global) * 7919u + 1;
                jobs.push_back(std::move(job));
                // Holds the level's place in its pack until the boards exist. Its id is read from
                // jobs.back() because `job` has just been moved from.
                vantor::data::Level placeholder;
                placeholder.Id = jobs.back().Id;
                pack.Levels.push_back(placeholder);
            }
            levelsSoFar += n;
            cluster.Packs.push_back(pack);
        }
        campaign.Clusters.push_back(cluster);
    }

    // Each call writes to its own job and draws from its own generator, and `jobs` is not resized
    // meanwhile, so the order in which threads finish does not show in the result.
    RunInParallel(jobs.size(), [&jobs](size_t i) {
        LevelJob& job = jobs[i];
        Rng own(job.Seed);
        job.Board = MakeColouredTiling(job.Kind, job.Count, job.Aspect, job.Locks.Pattern, job.Locks.Corners, *job.Theme,
                                       job.Floor, own);
        // A second look from the same theme.
        BoardResult second;
        // Runs on the finished tiling with the generator where the board left it. Only the colours
        // of `second` are used; if none passes, the level goes without a palette of its own.
        if (job.WantsLevelPalette && DrawPassingPalette(job.Board.Tiles, *job.Theme, job.Floor, own, second))
            job.LevelPalette = second.Colours;
    });

    // Jobs were added cluster by cluster, pack by pack, level by level. The loops below walk the
    // same way, so a plain counter pairs each job with its placeholder.
    size_t next = 0;
    int paletteCount = 0;
    for (auto& cluster : campaign.Clusters) {
        // Tutorial levels have no jobs and are already complete; visiting them would shift every
        // pairing after them.
        if (cluster.IsTutorial()) continue;
        for (auto& pack : cluster.Packs)
            for (auto& level : pack.Levels) {
                LevelJob& job = jobs[next++];
                // Jitter the hit regions, but never so far that a tile's centre could leave its own.
                const float noise = static_cast<float>(std::min(job.Noise, SafeVoronoiNoise(job.Board.Tiles)));
                LevelContent content;
                content.LevelId = job.Id;
                content.ClusterIndex = job.ClusterIndex;
                content.ThemeIndex = job.ThemeIndex;
                content.Board = MakeBoardDef(job.Asset, job.Board.Tiles, job.Board.Colours, noise, job.Secret);
                content.Tiles = job.Board.Tiles;
                content.Distances = job.Board.Distances;
                // Replaces the whole placeholder, so the palette fields have to be set after this
                // line.
                level = MakeLevelRecord(job.Id, job.Asset, content.Board, job.Kind);
                if (job.LevelPalette) {
                    vantor::data::LevelPalette forced;
                    forced.Id = "lp_" + job.Id;
                    forced.Palette = *job.LevelPalette;
                    // Record and palette are tied by this name. PaletteIndex numbers the level
                    // palettes from 0 in campaign order, and CheckCampaign takes an index of 0 or
                    // more to mean that a palette must exist.
                    level.BoardPaletteName = forced.Id;
                    level.PaletteIndex = paletteCount++;
                    content.ForcedPalette = forced;
                }
                campaign.Levels.push_back(std::move(content));
            }
    }

    // Built-in averages: a little above perfect, more so on bigger boards.
    for (const auto& cluster : campaign.Clusters)
        for (const auto& pack : cluster.Packs)
            for (const auto& level : pack.Levels) {
                // A tutorial is set exactly one swap above perfect. Elsewhere the extra scales
                // with the score: a perfect score of 20 gives between 3 and 12, plus the small
                // whole-number draw.
                const int extra = pack.IsTutorial ? 1
                                                  : static_cast<int>(std::lround(level.PerfectScore * rng.Range(0.15, 0.6))) +
                                                        rng.Range(0, 3);
                campaign.AverageScores.push_back({level.Id, level.PerfectScore + extra});
            }

    // Title boards: medium boards of the more striking families, shown as outlines.
    const Family titleFamilies[] = {Family::Hexagonal, Family::Cairo,   Family::Rings,    Family::Rhombille,
                                    Family::Triangular, Family::OctagonSquare, Family::Diamonds, Family::Mosaic};
    int titleIndex = 0;
    for (Family family : titleFamilies) {
        // The eight boards grow from 40 to 75 tiles asked for, in steps of five.
        Tiling tiling = MakeTiling(family, 40 + 5 * titleIndex, 1.4, rng);
        ApplyLocks(tiling, LockPattern::None, rng);
        // Steps of 17 spread the title boards over the themes, and the remainder keeps the index
        // inside a short list. An empty list must be caught first, as a remainder by zero is
        // undefined.
        const ThemePalette& theme = themes.empty() ? wheel : themes[static_cast<size_t>(titleIndex * 17) % themes.size()];
        // The index goes up here, after the size and the theme have used the old value, so names
        // start at "title_1". A single palette is drawn and not tested, and the hit regions get no
        // jitter.
        campaign.TitleBoards.push_back(MakeBoardDef("title_" + std::to_string(++titleIndex), tiling,
                                                    DrawThemePalette(theme, 1, tiling.Height >= tiling.Width, rng), 0.0f,
                                                    false));
    }
    return campaign;
}

// Rebuilds enough of a tiling for the tile checks: shapes, tiles and size. The family and the
// decoration marks are not restored from the board.
Tiling TilingFromBoardDef(const BoardDef& board) {
    Tiling tiling;
    std::map<std::string, int> index;
    for (const auto& shape : board.Shapes) {
        TileShape s;
        s.Type = shape.Type;
        // The shape's offset is added into the vertices, since the outline here has no offset of
        // its own.
        for (const auto& v : shape.Vertices) s.Vertices.push_back({v.x + shape.Offset.x, v.y + shape.Offset.y});
        s.RotationaSymmetry = shape.RotationaSymmetry;
        // A later shape with the same type replaces the earlier one.
        const auto it = index.find(shape.Type);
        // Overwriting in place keeps the index that the map holds for this type, and the tile loop
        // relies on it.
        if (it != index.end()) tiling.Shapes[static_cast<size_t>(it->second)] = s;
        else {
            index[shape.Type] = static_cast<int>(tiling.Shapes.size());
            tiling.Shapes.push_back(s);
        }
    }
    for (const auto& tile : board.Tiles) {
        const auto it = index.find(tile.Shape);
        // A tile that names an unknown type is left out, so the result can hold fewer tiles than
        // the board.
        if (it == index.end()) continue;
        tiling.Tiles.push_back({it->second, {tile.Pos.x, tile.Pos.y}, tile.Rot, tile.Locked});
    }
    const engine::Vector3 size = board.Bounds.size();
    tiling.Width = size.x;
    tiling.Height = size.y;
    return tiling;
}

// Returns the first thing wrong, or an empty string when the tutorial fits. The text continues a
// sentence that CheckCampaign begins with "tutorial of" and the level id.
std::string CheckTutorial(const TutorialDef& tutorial, const BoardDef& board) {
    const auto types = MovableTypes(board);
    // Equal counts here, together with the search for each type below, mean that no order is left
    // over for a type the board does not have.
    if (tutorial.TileOrders.size() != types.size()) return "has " + std::to_string(tutorial.TileOrders.size()) +
                                                          " tile orders for " + std::to_string(types.size()) + " movable types";
    for (const auto& type : types) {
        const auto& shape = type.first; // a plain name: clang 14's lambdas cannot capture a structured binding
        const auto count = type.second;
        const auto it = std::find_if(tutorial.TileOrders.begin(), tutorial.TileOrders.end(),
                                     [&](const auto& o) { return o.ShapeGroup == shape; });
        if (it == tutorial.TileOrders.end()) return "has no tile order for type " + shape;
        std::vector<int32_t> sorted = it->Ordering;
        std::sort(sorted.begin(), sorted.end());
        // Sorted, a permutation must read 0, 1, 2 and so on. The size is tested before the element
        // is read, and count is at least 1, so the test runs for every type. The walk below
        // depends on it to stay inside the list.
        for (int k = 0; k < count; ++k)
            if (static_cast<int>(sorted.size()) != count || sorted[static_cast<size_t>(k)] != k)
                return "tile order of " + shape + " is not a permutation of its " + std::to_string(count) + " tiles";
        // One cycle through all tiles, so the fixed start needs exactly the perfect score.
        int length = 0;
        int k = 0;
        // Follows the entries from 0 until they lead back. The order 1, 2, 0 returns after three
        // steps and passes; 1, 0, 2 returns after two, leaving tile 2 out, and is rejected.
        do {
            k = it->Ordering[static_cast<size_t>(k)];
            ++length;
        } while (k != 0 && length <= count);
        if (count > 1 && length != count) return "tile order of " + shape + " is not a single cycle";
    }
    const auto& first = tutorial.TutorialTileSwapFirst;
    const auto& second = tutorial.TutorialTileSwapSecond;
    const auto order = std::find_if(tutorial.TileOrders.begin(), tutorial.TileOrders.end(),
                                    [&](const auto& o) { return o.ShapeGroup == first.ShapeGroup; });
    // The test for an empty list comes first so that front() is never called on one. Past this
    // point `order` is a real entry and may be read.
    if (tutorial.TileOrders.empty() || first.ShapeGroup != tutorial.TileOrders.front().ShapeGroup ||
        order == tutorial.TileOrders.end())
        return "swap group " + first.ShapeGroup + " is not the first tile order";
    const int n = static_cast<int>(order->Ordering.size());
    if (first.TileIndex < 0 || first.TileIndex >= n || second.TileIndex < 0 || second.TileIndex >= n ||
        first.TileIndex == second.TileIndex)
        return "swap indices do not fit type " + first.ShapeGroup;
    // The demonstrated swap must send a tile home.
    if (order->Ordering[static_cast<size_t>(second.TileIndex)] != first.TileIndex &&
        order->Ordering[static_cast<size_t>(first.TileIndex)] != second.TileIndex)
        return "demonstrated swap solves no tile";
    return "";
}

// Collects every finding instead of stopping at the first; an empty list means that the campaign
// passed. It looks at the boards first, then at the records that refer to them, then at the title
// boards.
std::vector<std::string> CheckCampaign(const Campaign& campaign) {
    std::vector<std::string> problems;
    std::set<std::string> clusterIds, packIds, levelIds, assets, paletteIds, tutorialIds;
    // Points into campaign.Levels, which stays unchanged during the check. The second half looks
    // up each record's board here.
    std::map<std::string, const LevelContent*> contentById;
    for (const LevelContent& content : campaign.Levels) {
        contentById[content.LevelId] = &content;
        if (!assets.insert(content.Board.name).second) problems.push_back("duplicate board asset " + content.Board.name);
        const std::string invalid = spectrel::data::BoardDefAsset::Validate(content.Board);
        if (!invalid.empty()) problems.push_back("board " + content.Board.name + ": " + invalid);
        const engine::Rect rect = PivotRect(content.Tiles);
        const float normalFloor = MinTileColorDistanceFor(content.ClusterIndex);
        // Measures the colours again from the finished tiling instead of using the stored
        // distances. The first kind of vision is held to the cluster's floor, the others to the
        // shared lower limit for deficient vision.
        auto checkColours = [&](const Palette& palette, const std::string& what) {
            const auto d = MinSameShapeDistances(content.Tiles, palette, rect);
            for (int v = 0; v < VisionCount; ++v)
                if (d[static_cast<size_t>(v)] < (v == 0 ? normalFloor : MinTileColorDistanceDeficient)) {
                    // A fixed buffer is enough because snprintf cuts longer text off and still
                    // ends it properly.
                    char line[200];
                    std::snprintf(line, sizeof line, "level %s: %s tiles only %.4f apart under %s vision", content.LevelId.c_str(),
                                  what.c_str(), d[static_cast<size_t>(v)], VisionName(static_cast<Vision>(v)));
                    problems.push_back(line);
                }
        };
        if (content.Board.Palette) checkColours(*content.Board.Palette, "board palette");
        for (const std::string& why : CheckTileSizes(content.Tiles)) problems.push_back("level " + content.LevelId + ": " + why);
        // The seed is 17 plus the number of findings so far, taken before the loop adds more.
        // While nothing has been found, every board is therefore tried with seed 17. These calls
        // have to stay on one thread, as the check uses the engine's scene.
        for (const std::string& why : CheckHitRegions(content.Board, static_cast<uint32_t>(problems.size() + 17)))
            problems.push_back("level " + content.LevelId + ": " + why);
        if (content.ClusterIndex <= AnchoredClusters && !CornersLocked(content.Tiles))
            problems.push_back("level " + content.LevelId + " has an unlocked corner");
        if (content.ForcedPalette) {
            checkColours(content.ForcedPalette->Palette, "level palette");
            if (!paletteIds.insert(content.ForcedPalette->Id).second)
                problems.push_back("duplicate level palette " + content.ForcedPalette->Id);
        }
        if (content.Tutorial) {
            if (!tutorialIds.insert(content.Tutorial->LevelId).second)
                problems.push_back("duplicate tutorial for " + content.Tutorial->LevelId);
            const std::string why = CheckTutorial(*content.Tutorial, content.Board);
            if (!why.empty()) problems.push_back("tutorial of " + content.LevelId + " " + why);
        }
    }
    int tutorialSwaps = 0;
    for (const auto& cluster : campaign.Clusters) {
        if (!clusterIds.insert(cluster.Id).second) problems.push_back("duplicate cluster " + cluster.Id);
        // Sums the scores after the deduction for demonstrated swaps, so the limit below applies
        // to what the player really does.
        if (cluster.IsTutorial())
            for (const auto& pack : cluster.Packs)
                for (const auto& level : pack.Levels) tutorialSwaps += level.PerfectScore;
        for (const auto& pack : cluster.Packs) {
            if (!packIds.insert(pack.Id).second) problems.push_back("duplicate pack " + pack.Id);
            if (pack.ClusterId != cluster.Id) problems.push_back("pack " + pack.Id + " names another cluster");
            for (const auto& level : pack.Levels) {
                if (!levelIds.insert(level.Id).second) problems.push_back("duplicate level " + level.Id);
                const auto it = contentById.find(level.Id);
                if (it == contentById.end()) {
                    problems.push_back("level " + level.Id + " has no board");
                    // The tests that follow read the board through the iterator, so a record
                    // without one is reported and skipped.
                    continue;
                }
                const BoardDef& board = it->second->Board;
                if (level.BoardAssetName != board.name) problems.push_back("level " + level.Id + " names the wrong board");
                // A tutorial's demonstrated swap is not the player's to make.
                const int expected = board.CalculatePerfectScore() -
                                     (it->second->Tutorial ? spectrel::data::DemonstratedSwaps(it->second->Tutorial->TutorialType) : 0);
                // Guards the deduction made in GenerateCampaign: if it is changed in one place
                // only, every tutorial level is reported here.
                if (level.PerfectScore != expected)
                    problems.push_back("level " + level.Id + ": perfect score " + std::to_string(level.PerfectScore) +
                                       " differs from the board's " + std::to_string(expected));
                // Catches boards whose tiles are all locked, and tutorials in which the
                // demonstration leaves nothing to do.
                if (level.PerfectScore < 1) problems.push_back("level " + level.Id + " has nothing to solve");
                if (level.PaletteIndex >= 0 && (!it->second->ForcedPalette || it->second->ForcedPalette->Id != level.BoardPaletteName))
                    problems.push_back("level " + level.Id + " forces a palette that does not exist");
                if (pack.IsTutorial && !it->second->Tutorial) problems.push_back("tutorial level " + level.Id + " has no tutorial");
                if (it->second->Tutorial && it->second->Tutorial->TutorialType == TutorialType::PinchZoom &&
                    level.PerfectScore > MaxPinchTutorialScore)
                    problems.push_back("pinch tutorial " + level.Id + " takes " + std::to_string(level.PerfectScore) + " swaps");
            }
        }
    }
    if (tutorialSwaps > MaxTutorialSwaps)
        problems.push_back("the tutorial cluster takes " + std::to_string(tutorialSwaps) + " swaps");
    // Title boards are stored without their tiling, so it is rebuilt from the board for the size
    // check. Their colours are not measured.
    for (const auto& board : campaign.TitleBoards) {
        const std::string invalid = spectrel::data::BoardDefAsset::Validate(board);
        if (!invalid.empty()) problems.push_back("title board " + board.name + ": " + invalid);
        for (const std::string& why : CheckTileSizes(TilingFromBoardDef(board)))
            problems.push_back("title board " + board.name + ": " + why);
        for (const std::string& why : CheckHitRegions(board, 5)) problems.push_back("title board " + board.name + ": " + why);
    }
    return problems;
}

} // namespace vantor::content
