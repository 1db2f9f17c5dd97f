// Opens the archives the build generated and checks them the way the game will use them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/app/frame.h"
#include "engine/content/archive.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics2d/physics_2d.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "game/data/catalogue_assets.h"
#include "lib/application/content_assets.h"
#include "lib/data/board_def_asset.h"
#include "lib/game/board.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_factory.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/game_manager.h"
#include "lib/game/level_state.h"
#include "lib/localisation/country_code.h"
#include "lib/localisation/localised_text.h"
#include "tools/content/campaign.h"
#include "tools/content/content_writer.h"
#include "tools/content/palette_check.h"

namespace vantor::content {
namespace {

using Json = nlohmann::ordered_json;

// Ends in a slash because archive names are appended directly.
const std::string kAssets = std::string(VANTOR_BIN_DIR) + "/StreamingAssets/";

// Reads each asset of type T through the reader registered for that type, which is what makes the
// static cast valid. An asset that does not read back fails the test and is left out, so callers
// never meet a null pointer. The order is that of the archive's name list; callers that need
// another must sort.
template <typename T>
std::vector<std::shared_ptr<T>> LoadAll(engine::Archive& archive) {
    const auto& type = spectrel::application::AssetTypeOf<T>();
    std::vector<std::shared_ptr<T>> out;
    for (const std::string& name : spectrel::application::AssetNamesOfType(archive, type.Name)) {
        auto asset = std::static_pointer_cast<T>(type.Read(archive, name));
        EXPECT_TRUE(asset) << type.Name << "/" << name << " does not read back";
        if (asset) out.push_back(asset);
    }
    return out;
}

// Loads the generated content once for the suite and shares it between the tests through static
// members. The tests treat it as read-only; a change made by one would be seen by those after it.
class GeneratedContentTest : public ::testing::Test {
protected:
    // A missing archive only returns early here, leaving the containers empty; SetUp then turns
    // that into a failure of each test.
    static void SetUpTestSuite() {
        game = engine::Archive::Open(kAssets + "gamecontent.zip");
        text = engine::Archive::Open(kAssets + "localisation.zip");
        if (!game || !text) return;
        clusters = LoadAll<vantor::data::Cluster>(*game);
        // Must come before the levels are collected: levels takes over this order, and the search
        // for the first pinned level depends on it being campaign order.
        std::sort(clusters.begin(), clusters.end(), [](const auto& a, const auto& b) { return a->Index < b->Index; });
        // The entries point straight into the Packs and Levels held by the clusters, so those
        // containers must not be changed or released while levels is in use.
        for (const auto& c : clusters)
            for (const auto& p : c->Packs)
                for (const auto& l : p.Levels) levels.push_back({c.get(), &p, &l});
        // Keyed by level id so that a test can go from a level to its tutorial. Two tutorials for
        // one level would leave just the later one.
        for (const auto& t : LoadAll<spectrel::data::TutorialDef>(*game)) tutorials[t->LevelId] = t;
        for (const auto& p : LoadAll<vantor::data::LevelPalette>(*game)) palettes[p->Id] = p;
    }
    // Static members would otherwise keep the archives open and the content in memory until the
    // program ends.
    static void TearDownTestSuite() {
        game.reset();
        text.reset();
        clusters.clear();
        levels.clear();
        tutorials.clear();
        palettes.clear();
    }
    // A fatal failure in SetUp makes gtest skip the test's body, so the tests can use both
    // archives without checking them again.
    void SetUp() override { ASSERT_TRUE(game && text) << "the build generates the archives into " << kAssets; }

    // Parses the board anew on each call, so the caller owns the result and may alter it, as the
    // title boards' tiles are altered further down. A missing entry gives no value.
    static std::optional<spectrel::data::BoardDef> Board(const std::string& name) {
        auto json = game->ReadText("BoardDef/" + name + ".json");
        if (!json) return std::nullopt;
        return spectrel::data::BoardDefAsset::Read(*json, name);
    }

    // A level with the cluster and pack it belongs to. The pointers own nothing; the clusters list
    // keeps their targets alive.
    struct LevelRef {
        const vantor::data::Cluster* Cluster;
        const vantor::data::Pack* Pack;
        const vantor::data::Level* Level;
    };
    static inline std::unique_ptr<engine::Archive> game, text;
    static inline std::vector<std::shared_ptr<vantor::data::Cluster>> clusters;
    static inline std::vector<LevelRef> levels;
    static inline std::map<std::string, std::shared_ptr<spectrel::data::TutorialDef>> tutorials;
    static inline std::map<std::string, std::shared_ptr<vantor::data::LevelPalette>> palettes;
};

TEST_F(GeneratedContentTest, CampaignHasTheShapeTheMenusNeed) {
    ASSERT_GE(clusters.size(), 8u);
    size_t packs = 0, nonTutorialPacks = 0, bosses = 0, secrets = 0;
    std::set<std::string> clusterIds, packIds, levelIds;
    int previousXp = -1;
    for (const auto& c : clusters) {
        // insert reports false for an id already present, so this demands unique ids across the
        // campaign and not just within one cluster.
        EXPECT_TRUE(clusterIds.insert(c->Id).second) << c->Id;
        EXPECT_TRUE(c->IsAvailable);
        // Clusters are visited by rising Index, so the XP needed may stay level but not drop.
        // Starting from -1 lets the first one need 0.
        EXPECT_GE(c->XpRequired, previousXp) << c->Id;
        previousXp = c->XpRequired;
        for (const auto& p : c->Packs) {
            EXPECT_TRUE(packIds.insert(p.Id).second) << p.Id;
            EXPECT_EQ(p.ClusterId, c->Id);
            ++packs;
            nonTutorialPacks += !p.IsTutorial;
            bosses += p.IsBoss;
            EXPECT_EQ(p.UseScores, !p.IsTutorial) << p.Id;
            for (const auto& l : p.Levels) {
                EXPECT_TRUE(levelIds.insert(l.Id).second) << l.Id;
                secrets += l.IsSecret;
            }
        }
    }
    EXPECT_GE(packs, 40u);
    EXPECT_GE(nonTutorialPacks, 120u); // ten rings of twelve icons in the end sequence
    EXPECT_GE(levels.size(), 400u);
    EXPECT_GT(bosses, 0u);
    EXPECT_GT(secrets, 0u);
    // The loop above would accept the same XP for each cluster; this asks for a real rise after
    // the third.
    EXPECT_GT(clusters.back()->XpRequired, clusters[2]->XpRequired);
    // The tutorial cluster comes first; the daily fallback takes packs 0..2 and levels 0..2 of cluster 3.
    EXPECT_TRUE(clusters.front()->IsTutorial());
    EXPECT_FALSE(clusters.front()->IsAvailableForDivination);
    // Stops the test if the pack is missing, because Packs[0] is read on the next line. Index 3
    // itself is covered by the count of clusters at the top.
    ASSERT_GE(clusters[3]->Packs.size(), 3u);
    EXPECT_GE(clusters[3]->Packs[0].Levels.size(), 3u);
    EXPECT_TRUE(clusters[3]->IsAvailableForDivination);

    std::printf("[ content  ] %zu clusters, %zu packs (%zu non-tutorial, %zu boss), %zu levels (%zu secret), "
                "%zu tutorials, %zu level palettes\n",
                clusters.size(), packs, nonTutorialPacks, bosses, levels.size(), secrets, tutorials.size(), palettes.size());
}

TEST_F(GeneratedContentTest, TutorialsTeachEveryGestureOnBoardsTheyFit) {
    std::set<spectrel::data::TutorialType> taught;
    for (const auto& p : clusters.front()->Packs) {
        EXPECT_TRUE(p.IsTutorial);
        for (const auto& l : p.Levels) {
            // Fatal when missing, since the iterator is used right after.
            const auto it = tutorials.find(l.Id);
            ASSERT_NE(it, tutorials.end()) << l.Id;
            taught.insert(it->second->TutorialType);
            const auto board = Board(l.BoardAssetName);
            ASSERT_TRUE(board) << l.BoardAssetName;
            // CheckTutorial answers with a description of the problem, so an empty string means
            // the tutorial fits its board.
            EXPECT_EQ(CheckTutorial(*it->second, *board), "") << l.Id;
        }
    }
    // The set keeps distinct gesture types, so a gesture taught on several levels counts once.
    EXPECT_EQ(taught.size(), 3u);
    // The pin is explained once, on the first level in campaign order that has pinned tiles.
    std::vector<std::string> explaining;
    // Collects each level whose tutorial explains the pin. Comparing the list with exactly one id
    // fails when none explains it, when two do, and when the one that does is not the first. It
    // also fails when no level has a pinned tile, as firstPinned is then empty.
    for (const auto& [levelId, tutorial] : tutorials)
        if (tutorial->ExplainsLockedTiles) explaining.push_back(levelId);
    std::string firstPinned;
    for (const LevelRef& ref : levels) {
        const auto board = Board(ref.Level->BoardAssetName);
        if (board && std::any_of(board->Tiles.begin(), board->Tiles.end(), [](const auto& t) { return t.Locked; })) {
            firstPinned = ref.Level->Id;
            break;
        }
    }
    EXPECT_EQ(explaining, std::vector<std::string>{firstPinned});
    for (const auto& entry : tutorials) {
        // Given a plain name of its own because a lambda cannot capture a structured binding
        // before C++20.
        const auto& levelId = entry.first;
        EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [&](const LevelRef& r) { return r.Level->Id == levelId; }))
            << "tutorial for unknown level " << levelId;
    }
}

// Every movable tile of a built board can be picked by a finger: the game's collision query at its
// centre finds its own place, it is at least MinTileAreaFraction of the board's median tile and at
// least MinTilePixels across at the deepest zoom of a 540 x 960 screen. Returns the tiles that fail.
std::vector<std::string> UnpickableTiles(spectrel::game::Board* board, const Tiling& geometry) {
    // Works on pairs: built[i] and geometry.Tiles[i] must be the same tile, so both have to come
    // from one board definition. A tile may add up to three entries, one per rule it breaks. The
    // board needs at least one tile, because a median is taken.
    std::vector<std::string> faults;
    // The colliders are switched on just for the queries and off again before returning.
    board->EnableBoardTileColliders(true);
    const int mask = engine::Physics2D::GetMask("BoardTileCollider");
    const auto& built = board->BoardTiles();
    std::vector<double> areas;
    // The sign of the area depends on which way round the outline runs; only the size matters
    // here.
    for (const PlacedTile& tile : geometry.Tiles) areas.push_back(std::fabs(SignedArea(geometry.Outline(tile))));
    std::vector<double> sorted = areas;
    std::sort(sorted.begin(), sorted.end());
    // Locked tiles count towards the median although they are not judged themselves.
    const double median = sorted[sorted.size() / 2];
    const engine::Vector3 size = board->Bounds.size();
    // Screen pixels per board unit: the tighter of the width and height fits, times the deepest
    // zoom. If the width allowed 50 and the height 40, the board would be shown at 40 before
    // zooming.
    const double perUnit = std::min(PhoneBoardAreaWidth / size.x, PhoneBoardAreaHeight / size.y) * PhoneMaxZoom;
    for (size_t i = 0; i < built.size(); ++i) {
        if (built[i]->IsLocked) continue;
        const std::string name = built[i]->node()->name;
        auto* hit = engine::Physics2D::OverlapPoint(built[i]->node()->position().xy(), mask);
        auto* place = hit ? hit->node()->GetComponent<spectrel::game::BoardTileCollider>() : nullptr;
        // Fails when nothing is hit, and also when the hit region belongs to a neighbour lying
        // over this tile's centre.
        if (!place || place->CurrentBoardTile != built[i]) faults.push_back(name + " is not picked at its centre");
        if (areas[i] < MinTileAreaFraction * median) faults.push_back(name + " is a sliver");
        if (MinWidth(geometry.Outline(geometry.Tiles[i])) * perUnit < MinTilePixels) faults.push_back(name + " is too thin");
    }
    board->EnableBoardTileColliders(false);
    return faults;
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values, so 1, 2,
// 3, 4 gives 3; an empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Builds each level's board as the game does, once with its own palette and once more with a level
// palette if it has one, and compares the result with the figures the generator works with. The
// title boards follow, and a table of the measured figures is printed at the end.
TEST_F(GeneratedContentTest, EveryBoardBuildsThroughTheBoardCacheAndEveryMovableTileCanBePicked) {
    engine::SceneManager::Reset();
    // Log output is captured instead of echoed while the boards are built; both settings are put
    // back at the end.
    engine::Log::SetEchoToStderr(false);
    engine::Log::SetCapture(true);
    engine::Random::InitState(7); // another jitter of the hit regions than the generator's
    engine::Node* managers = engine::Node::Create("Managers");
    managers->AddComponent<spectrel::game::BoardFactory>();
    auto* cache = managers->AddComponent<spectrel::game::BoardCache>();
    cache->BoardContainer = engine::Node::Create("BoardContainer");

    std::map<std::string, int> families;
    // The minimum starts at the largest value and the maximum at 0, so the first board sets both.
    size_t tiles = 0, minTiles = SIZE_MAX, maxTiles = 0, pickable = 0;
    float worst = 1e9f;
    // Per cluster: tiles per level, and per vision the closest pair of each level.
    struct ClusterFigures {
        std::vector<double> Tiles;
        std::array<std::vector<double>, VisionCount> Closest;
        int Unlocked = 0;
    };
    // Keyed by the cluster's index, so the table prints in campaign order.
    std::map<int, ClusterFigures> figures;
    for (const LevelRef& ref : levels) {
        const auto& level = *ref.Level;
        SCOPED_TRACE(level.Id);
        const auto def = Board(level.BoardAssetName);
        ASSERT_TRUE(def) << level.BoardAssetName;
        // The first tag stands for the board's family; boards without tags share "?". The number
        // of different families is checked after the loop.
        ++families[def->Tags.empty() ? "?" : def->Tags.front()];
        EXPECT_EQ(def->IsSecret, level.IsSecret);
        // A null entry means the board's own palette. A level with a palette index gets a second
        // round with that palette forced on the same board.
        std::vector<const spectrel::data::Palette*> looks = {nullptr};
        if (level.PaletteIndex >= 0) {
            const auto it = palettes.find(level.BoardPaletteName);
            ASSERT_NE(it, palettes.end()) << level.BoardPaletteName;
            looks.push_back(&it->second->Palette);
        }
        const Tiling geometry = TilingFromBoardDef(*def);
        ClusterFigures& cluster = figures[ref.Cluster->Index];
        // Recorded here, outside the loop over palettes, so that a level with two looks counts
        // once.
        cluster.Tiles.push_back(static_cast<double>(def->Tiles.size()));
        cluster.Unlocked += std::none_of(def->Tiles.begin(), def->Tiles.end(), [](const auto& t) { return t.Locked; });
        // The first clusters anchor the gradient at its corners.
        if (ref.Cluster->Index <= AnchoredClusters) {
            EXPECT_TRUE(CornersLocked(geometry));
        }
        for (const spectrel::data::Palette* forced : looks) {
            spectrel::game::Board* board = cache->CreateAndRegister(level.Id, &*def, nullptr, false, forced);
            ASSERT_NE(board, nullptr);
            // A tutorial's perfect score is what is left to the player after the hand's swap.
            const auto tutorial = tutorials.find(level.Id);
            // A level without a tutorial has nothing demonstrated, so its score must equal the
            // board's exactly. With one swap shown by the hand, a board needing 5 belongs to a
            // level scored at 4.
            const int demonstrated =
                tutorial == tutorials.end() ? 0 : spectrel::data::DemonstratedSwaps(tutorial->second->TutorialType);
            EXPECT_EQ(board->PerfectScore - demonstrated, level.PerfectScore);
            EXPECT_GE(level.PerfectScore, 1);
            const auto& built = board->BoardTiles();
            // Fatal, because the loops below walk the built tiles and the definition's tiles with
            // one index.
            ASSERT_EQ(built.size(), def->Tiles.size());
            // A palette does not change the shapes, so picking is tested in one round only. A
            // second count would also break the later comparison of pickable with the number of
            // levels.
            if (!forced) {
                const auto faults = UnpickableTiles(board, geometry);
                EXPECT_TRUE(faults.empty()) << faults.size() << " tiles, first: " << faults.front();
                pickable += faults.empty();
            }
            // The game's colours are the ones the generator checked.
            const spectrel::data::Palette palette = forced ? *forced : *def->Palette;
            const engine::Rect rect = PivotRect(geometry);
            for (size_t i = 0; i < built.size(); ++i) {
                // The colour is worked out again from the tile's position within the rectangle
                // around the pivots. The tolerance of 0.002 is about half a step of an 8-bit
                // channel.
                const engine::Color expected = TileColor(palette, rect, geometry.Tiles[i].Pos);
                ASSERT_NEAR(built[i]->Color.r, expected.r, 2e-3);
                ASSERT_NEAR(built[i]->Color.g, expected.g, 2e-3);
                ASSERT_NEAR(built[i]->Color.b, expected.b, 2e-3);
            }
            // One closest distance per vision. Entry 0, normal sight, is held to a limit that
            // depends on the cluster; the others share one limit.
            const auto distances = MinSameShapeDistances(geometry, palette, rect);
            const float floor = MinTileColorDistanceFor(ref.Cluster->Index);
            EXPECT_GE(distances[0], floor);
            // Tests the limit itself, so that lowering it in the generator cannot quietly make
            // boards with near-identical tiles pass.
            EXPECT_GE(floor, ref.Cluster->Index < EarlyColourClusters ? 0.02f : 0.012f);
            for (int v = 1; v < VisionCount; ++v) EXPECT_GE(distances[static_cast<size_t>(v)], MinTileColorDistanceDeficient);
            // The table describes the boards' own palettes, while worst also takes in the forced
            // ones.
            if (!forced) {
                for (int v = 0; v < VisionCount; ++v) cluster.Closest[static_cast<size_t>(v)].push_back(distances[static_cast<size_t>(v)]);
            }
            worst = std::min(worst, distances[0]);
            // The solved board must be accepted as a valid state when measured against the
            // position the tutorial starts from.
            if (const auto t = tutorials.find(level.Id); t != tutorials.end() && !forced) {
                const spectrel::session::LevelState start = board->CreateTutorialState(*t->second);
                const spectrel::session::LevelState solved = board->CreateSolvedState();
                EXPECT_TRUE(spectrel::session::LevelState::Validate(&solved, &start));
            }
            // The next round registers a board under the same level id, so this one is dropped
            // first. No frame loop runs here, so the frame is finished by hand.
            cache->UnregisterAll();
            engine::FinishFrame();
        }
        tiles += def->Tiles.size();
        minTiles = std::min(minTiles, def->Tiles.size());
        maxTiles = std::max(maxTiles, def->Tiles.size());
    }

    // The title boards are built the same way; all their tiles count as movable.
    const auto title = game->ReadText(std::string("TitleAnimationDef/") + TitleAnimationAssetName + ".json");
    ASSERT_TRUE(title);
    const Json titleBoards = Json::parse(*title);
    for (const auto& json : titleBoards.at("TitleAnimationBoardDefs")) {
        auto def = spectrel::data::BoardDefAsset::Read(json.dump(), "title");
        ASSERT_TRUE(def);
        // UnpickableTiles passes over locked tiles, so the locks are cleared before the board is
        // built; otherwise those tiles would go untested.
        for (auto& tile : def->Tiles) tile.Locked = false;
        spectrel::game::Board* board = cache->CreateAndRegister("title", &*def, nullptr, false, nullptr);
        ASSERT_NE(board, nullptr);
        const auto faults = UnpickableTiles(board, TilingFromBoardDef(*def));
        EXPECT_TRUE(faults.empty()) << def->Name << ": " << faults.size() << " tiles, first: " << faults.front();
        cache->UnregisterAll();
        engine::FinishFrame();
    }

    // Each level adds at most one, so equality means that none had a fault.
    EXPECT_EQ(pickable, levels.size());
    EXPECT_GE(families.size(), 12u);
    // The campaign must span small and large boards: at least one of 16 tiles or fewer and one of
    // 250 or more.
    EXPECT_LE(minTiles, 16u);
    EXPECT_GE(maxTiles, 250u);
    // Later clusters may leave a level without locks; the first never do.
    for (int c = 0; c <= AnchoredClusters; ++c) EXPECT_EQ(figures[c].Unlocked, 0) << "cluster " << c;
    std::printf("[ content  ] %zu boards built, %zu tiles (%zu..%zu per board), %zu families, closest tiles %.4f, "
                "%zu of %zu levels with every movable tile pickable\n",
                levels.size(), tiles, minTiles, maxTiles, families.size(), worst, pickable, levels.size());
    std::printf("[ content  ] cluster  levels  tiles min/median/max  no locks  closest min/median: normal  protan  deutan  tritan\n");
    for (const auto& [index, f] : figures) {
        // Each row gives the number of levels, the spread of tiles per board, the count of levels
        // without locks, and then the smallest and the median closest distance for each vision.
        std::printf("[ content  ] %7d  %6zu  %5.0f/%4.0f/%4.0f  %8d ", index, f.Tiles.size(),
                    *std::min_element(f.Tiles.begin(), f.Tiles.end()), Median(f.Tiles),
                    *std::max_element(f.Tiles.begin(), f.Tiles.end()), f.Unlocked);
        for (const auto& closest : f.Closest)
            std::printf(" %.3f/%.3f", *std::min_element(closest.begin(), closest.end()), Median(closest));
        std::printf("\n");
    }
    engine::SceneManager::Reset();
    engine::Log::SetCapture(false);
    engine::Log::SetEchoToStderr(true);
}

TEST_F(GeneratedContentTest, ANewPlayerReachesTheFirstClusterInFewSwaps) {
    // The tutorial cluster is every gesture in small steps; the pinch boards need zooming but hold
    // only a handful of movable tiles.
    int swaps = 0;
    for (const auto& p : clusters.front()->Packs)
        for (const auto& l : p.Levels) {
            // A level's perfect score leaves out the swap the hand demonstrates, so the sum is
            // what the player has to do at best.
            swaps += l.PerfectScore;
            const auto t = tutorials.find(l.Id);
            ASSERT_NE(t, tutorials.end());
            // The remaining checks concern only boards meant to teach zooming.
            if (t->second->TutorialType != spectrel::data::TutorialType::PinchZoom) continue;
            EXPECT_LE(l.PerfectScore, MaxPinchTutorialScore) << l.Id;
            const auto board = Board(l.BoardAssetName);
            ASSERT_TRUE(board);
            // At the game's fit, its tiles are under a fingertip's width on a phone.
            const engine::Vector3 size = board->Bounds.size();
            // Pixels per board unit at the plain fit. Unlike the picking check, no zoom factor is
            // applied, because the question is whether the board is too small before zooming.
            const double perUnit = std::min(PhoneBoardAreaWidth / size.x, PhoneBoardAreaHeight / size.y);
            EXPECT_LT(perUnit, 60.0) << l.Id << " fits without zooming";
        }
    EXPECT_LE(swaps, MaxTutorialSwaps);
    std::printf("[ content  ] a new player needs %d swaps to reach the first campaign cluster\n", swaps);
}

TEST_F(GeneratedContentTest, EveryLanguageHasEveryKey) {
    // Built from the campaign itself, so a new cluster or pack asks for its texts in each language
    // without a change here.
    std::vector<std::string> needed;
    for (const auto& c : clusters) {
        needed.push_back("cluster_flavor_" + c->Id);
        for (const auto& p : c->Packs) {
            needed.push_back(p.TitleKey());
            needed.push_back(p.BodyKey());
        }
    }
    // Holds the key set of the first language read. Each later language must match it exactly, so
    // a surplus key fails as well as a missing one.
    std::set<std::string> english;
    const auto& type = spectrel::application::AssetTypeOf<spectrel::localisation::LocalisedText>();
    for (auto code : spectrel::localisation::AllCountryCodes()) {
        const std::string name = spectrel::localisation::ToString(code);
        SCOPED_TRACE(name);
        auto set = std::static_pointer_cast<spectrel::localisation::LocalisedText>(type.Read(*text, name));
        ASSERT_TRUE(set);
        std::set<std::string> keys;
        for (const auto& item : set->StringValues) {
            EXPECT_FALSE(item.Value.empty()) << item.Key;
            keys.insert(item.Key);
        }
        for (const auto& key : needed) EXPECT_TRUE(keys.count(key)) << key;
        // The hint popup names what a hint really costs.
        const auto hint = std::find_if(set->StringValues.begin(), set->StringValues.end(),
                                       [](const auto& item) { return item.Key == "popup_hint_body"; });
        ASSERT_NE(hint, set->StringValues.end());
        // Looks for the number as text anywhere in the message. If the cost per hint changes, the
        // translations have to follow.
        EXPECT_NE(hint->Value.find(std::to_string(spectrel::game::GameManager::MoveCostPerHint)), std::string::npos)
            << hint->Value;
        if (english.empty()) english = keys;
        EXPECT_EQ(keys, english);
    }
    // The texts must go beyond the campaign's own keys, which leaves room for entries such as the
    // hint popup's.
    EXPECT_GT(english.size(), needed.size());
}

TEST_F(GeneratedContentTest, AverageScoresCoverEveryLevel) {
    const auto textAsset = game->ReadText(AverageScoresEntry);
    ASSERT_TRUE(textAsset);
    std::map<std::string, int> scores;
    const Json table = Json::parse(*textAsset);
    for (const auto& e : table.at("entries")) {
        // emplace refuses an id that is already there, so a level listed twice fails.
        EXPECT_TRUE(scores.emplace(e.at("id").get<std::string>(), e.at("score").get<int>()).second);
    }
    for (const LevelRef& ref : levels) {
        const auto it = scores.find(ref.Level->Id);
        ASSERT_NE(it, scores.end()) << ref.Level->Id;
        // The perfect score is the fewest swaps, so an average below it cannot be right.
        EXPECT_GE(it->second, ref.Level->PerfectScore) << ref.Level->Id;
    }
    // Each level was found above, so equal sizes also rule out entries for levels that do not
    // exist.
    EXPECT_EQ(scores.size(), levels.size());
}

TEST_F(GeneratedContentTest, AtlasesHoldEveryIconAndPicture) {
    // Returns the frame names of one atlas after checking its list against its picture. Failures
    // use EXPECT because gtest's ASSERT needs a function returning void; a missing list or picture
    // gives an empty set, so the lookups below fail too.
    auto frames = [&](const std::string& atlas) {
        std::set<std::string> names;
        const auto list = game->ReadText("SpriteAtlas/" + atlas + ".json");
        const auto png = game->ReadBytes("SpriteAtlas/" + atlas + ".png");
        EXPECT_TRUE(list && png) << atlas;
        if (!list || !png) return names;
        EXPECT_TRUE(png->size() > 24 && (*png)[1] == 'P' && (*png)[2] == 'N' && (*png)[3] == 'G');
        // A PNG stores its width at byte 16 and its height at byte 20, four bytes each with the
        // highest first: 0, 0, 4, 0 is 4 << 8 = 1024. Reading them directly avoids decoding the
        // picture.
        const int width = ((*png)[16] << 24) | ((*png)[17] << 16) | ((*png)[18] << 8) | (*png)[19];
        const int height = ((*png)[20] << 24) | ((*png)[21] << 16) | ((*png)[22] << 8) | (*png)[23];
        const Json parsed = Json::parse(*list);
        for (const auto& f : parsed.at("frames")) {
            names.insert(f.at("name").get<std::string>());
            // A frame may touch the right or bottom edge but not pass it.
            EXPECT_LE(f.at("x").get<int>() + f.at("w").get<int>(), width);
            EXPECT_LE(f.at("y").get<int>() + f.at("h").get<int>(), height);
        }
        return names;
    };
    const auto icons = frames("PackIconAtlas");
    const auto pictures = frames("ClusterAtlas");
    // Checked by name, as the loop below only covers icons that a pack refers to.
    EXPECT_TRUE(icons.count("pk-default"));
    for (const auto& c : clusters) {
        EXPECT_TRUE(pictures.count(c->ImageId)) << c->ImageId;
        for (const auto& p : c->Packs) EXPECT_TRUE(icons.count(p.IconId)) << p.IconId;
    }
}

TEST_F(GeneratedContentTest, TitleBoardsAndBeatsAreThere) {
    const auto title = game->ReadText(std::string("TitleAnimationDef/") + TitleAnimationAssetName + ".json");
    ASSERT_TRUE(title);
    const Json defs = Json::parse(*title).at("TitleAnimationBoardDefs");
    ASSERT_GE(defs.size(), 4u);
    // The reader takes text, so each element of the array is turned back into a string first.
    for (const auto& def : defs) EXPECT_TRUE(spectrel::data::BoardDefAsset::Read(def.dump(), "title"));

    const auto markup = game->ReadText(TitleTriggersEntry);
    ASSERT_TRUE(markup);
    std::istringstream lines(*markup);
    std::string line;
    std::vector<double> times;
    while (std::getline(lines, line)) {
        // A line is split at its first two colons into a label, minutes and seconds: "a:1:30"
        // gives 90. A line without a colon is caught as well, since npos + 1 wraps to 0 and the
        // second search then finds nothing either.
        const auto a = line.find(':'), b = line.find(':', a + 1);
        ASSERT_NE(b, std::string::npos) << line;
        times.push_back(std::stod(line.substr(a + 1, b - a - 1)) * 60 + std::stod(line.substr(b + 1)));
    }
    ASSERT_GE(times.size(), 8u);
    // Length of a bar of four beats in seconds; at 80 beats a minute it is 3.
    const double bar = 4 * 60.0 / TitleMusicTempo;
    for (size_t i = 0; i < times.size(); ++i) {
        // The small addition guards against rounding: 5.9999999 modulo 3 would leave almost 3,
        // while with it the remainder is close to 0.
        EXPECT_NEAR(std::fmod(times[i] + 1e-6, bar), 0.0, 1e-3) << "trigger off the bar line: " << times[i];
        // Times must rise strictly, so two triggers cannot share a bar line; the first has nothing
        // to be compared with.
        if (i) {
            EXPECT_GT(times[i], times[i - 1]);
        }
    }
}

} // namespace
} // namespace vantor::content
