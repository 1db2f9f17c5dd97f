/*
 * Checks how DataManager turns an archive, or a catalogue handed over in code, into sorted
 * clusters with lookups for packs, levels, palettes and tutorials, and how the records survive a
 * trip through JSON. Small Make functions build records whose fields derive from one id, while
 * SolidPng and Frames build sprite atlases in memory. An archive test first writes its entries to
 * a temporary folder, then adds the DataManager and steps frames until IsReady is set.
 * CatalogueRulesTest fills the catalogue through SetCatalogue in its SetUp instead. The record
 * tests at the end need no fixture and work on the JSON conversions alone.
 */
#include "game/data/data_manager.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/content/archive_writer.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/render/sprite.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/application/content_assets.h"
#include "lib/application/content_manager.h"
#include "tests/support/engine_state.h"

using namespace vantor::data;
using Json = nlohmann::ordered_json;

namespace {

// The board name derives from the id, so level L1 gets board_L1, which the round-trip test looks
// for in the JSON.
Level MakeLevel(const std::string& id, int perfect = 5)
{
    Level level;
    level.Id = id;
    level.PerfectScore = perfect;
    level.BoardAssetName = "board_" + id;
    return level;
}

// Name is the id plus _name, so a text key built from Id can be told from one built from Name, as
// PackTextKeys does.
Pack MakePack(const std::string& id, std::vector<Level> levels, bool tutorial = false, bool boss = false)
{
    Pack pack;
    pack.Id = id;
    pack.Name = id + "_name";
    pack.IconId = "icon_" + id;
    pack.IsTutorial = tutorial;
    pack.IsBoss = boss;
    pack.Levels = std::move(levels);
    return pack;
}

Cluster MakeCluster(const std::string& id, int index, bool available, std::vector<Pack> packs)
{
    Cluster cluster;
    cluster.Id = id;
    cluster.Index = index;
    cluster.IsAvailable = available;
    cluster.ImageId = "img_" + id;
    // Stamped before the move below, after which the contents of packs can no longer be relied on.
    for (auto& pack : packs) pack.ClusterId = id;
    cluster.Packs = std::move(packs);
    return cluster;
}

// Red is the one channel a caller chooses, so two palettes with the same id can be told apart by
// it. Color2 to Color4 keep their defaults.
LevelPalette MakePalette(const std::string& id, float red)
{
    LevelPalette palette;
    palette.Id = id;
    palette.Palette.Color1 = engine::Color(red, 0.5f, 0.25f, 1);
    return palette;
}

// A width x height RGBA PNG in one stored (uncompressed) deflate block.
std::string SolidPng(int width, int height)
{
    // The CRC-32 that PNG uses, computed bit by bit with the reflected polynomial. It starts from
    // all ones and is inverted at the end; a reader rejects a chunk whose checksum differs.
    auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            // When the low bit is 1, 0 - 1 wraps to all ones and lets the polynomial through; when
            // it is 0, the mask is 0 and the step is a plain shift.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    // PNG stores its integers with the highest byte first, so 8 becomes 00 00 00 08 whatever the
    // byte order of the machine.
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The length counts the data alone, while the CRC covers the type and the data.
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(uint32_t(data.size())) + type + data + be32(crc(type + data));
    };
    // Each row is one filter byte followed by 4 bytes per pixel, so an 8 by 2 picture gives 2 * (1
    // + 32) = 66 bytes.
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += char(0); // no filter
        for (int x = 0; x < width; ++x) raw += std::string{char(200), char(100), char(50), char(255)};
    }
    // Adler-32 over the unpacked bytes, which closes the zlib stream: a is the running sum
    // starting at 1, b the sum of the a values, both modulo 65521.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds its length in 16 bits, so the picture must stay small enough for raw to
    // be at most 65535 bytes.
    uint16_t len = uint16_t(raw.size());
    // Two zlib header bytes, then a byte marking a final stored block, then the length and its
    // complement with the low byte first. For 66 bytes these are 42 00 BD FF. The Adler-32 at the
    // end has its high byte first, unlike the length.
    std::string zlib = std::string{char(0x78), char(0x01), char(0x01), char(len & 0xFF), char(len >> 8),
                                   char(~len & 0xFF), char((~len >> 8) & 0xFF)} +
                       raw + be32((b << 16) | a);
    // After the size come bit depth 8 and colour type 6 (RGBA), which must agree with the 4 bytes
    // per pixel written into raw. The three zeros are compression, filter and interlace method.
    std::string ihdr = be32(uint32_t(width)) + be32(uint32_t(height)) + std::string{char(8), char(6), char(0), char(0), char(0)};
    // IDAT holds the whole zlib stream in one chunk. IEND has no data, so it is a zero length, the
    // type and the CRC of the type alone.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", zlib) + chunk("IEND", "");
}

// Lays out one 2 by 2 frame per name from left to right, so the frames start at x = 0, 2, 4 and so
// on. An 8 pixel wide picture has room for four names.
std::string Frames(const std::vector<std::string>& names)
{
    Json frames = Json::array();
    int x = 0;
    for (const auto& name : names) {
        frames.push_back({{"name", name}, {"x", x}, {"y", 0}, {"w", 2}, {"h", 2}});
        x += 2;
    }
    return Json{{"frames", frames}}.dump();
}

// Gives a test a fresh engine, a captured log and an empty content folder. The ContentManager is
// already on the root node but the DataManager is not, so that a test can write its archive before
// loading begins.
class DataManagerTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    engine::Node* root = nullptr;

    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        // The process id keeps test processes that run at the same time apart. Within one process
        // the name repeats, so the folder is emptied first and no archive from an earlier test is
        // picked up.
        folder = std::filesystem::temp_directory_path() / ("vantor_data_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::Platform::SetStreamingAssetsPath(folder.string());
        root = engine::Node::Create("Managers");
        root->AddComponent<spectrel::application::ContentManager>();
    }
    // The engine is reset while the content folder still exists; the folder is deleted last.
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(false);
        engine::Platform::Reset();
        std::filesystem::remove_all(folder);
    }

    // Adds the DataManager and steps frames of 1/60 second until it is ready or maxFrames is used
    // up. The archive must already be in the folder. A timeout is recorded as a failure but does
    // not stop the test, and the pointer is returned either way.
    DataManager* LoadFromArchive(int maxFrames = 60)
    {
        auto* data = root->AddComponent<DataManager>();
        for (int i = 0; i < maxFrames && !data->IsReady; ++i) {
            engine::StepFrame(1.0f / 60);
            engine::FinishFrame();
        }
        EXPECT_TRUE(data->IsReady);
        return data;
    }

    // Returns the captured messages that begin with "Loaded", in log order, each cut at its first
    // colon so that the text after it does not matter. A message without a colon is kept whole,
    // because find then returns npos.
    std::vector<std::string> LoadLines()
    {
        std::vector<std::string> lines;
        for (const auto& line : engine::Log::Captured())
            if (line.message.rfind("Loaded", 0) == 0) lines.push_back(line.message.substr(0, line.message.find(':')));
        return lines;
    }
};

TEST_F(DataManagerTest, LoadsTheCatalogueFromTheArchiveInOrderWithItsRules)
{
    engine::ArchiveWriter writer;
    // Archive order c2, hidden, c0, c1: the catalogue sorts by Index and drops the unavailable one.
    writer.AddText("Cluster/c2.json", Json(MakeCluster("c2", 2, true, {MakePack("p2", {MakeLevel("L1", 9), MakeLevel("L5")})})).dump());
    // The unavailable cluster brings its own pack and level, so the test can check that neither ph
    // nor LH can be reached through the lookups.
    writer.AddText("Cluster/hidden.json", Json(MakeCluster("hidden", 3, false, {MakePack("ph", {MakeLevel("LH")})})).dump());
    // Level L1 is also in c2 with a perfect score of 9; here it has 3, which shows later which of
    // the two the lookup returns.
    writer.AddText("Cluster/c0.json", Json(MakeCluster("c0", 0, true, {MakePack("p0", {MakeLevel("L1", 3)}, true)})).dump());
    writer.AddText("Cluster/c1.json", Json(MakeCluster("c1", 1, true, {MakePack("p1", {MakeLevel("L2"), MakeLevel("L3")}, false, true)})).dump());
    spectrel::data::TutorialDef tutorial;
    tutorial.LevelId = "L1";
    tutorial.TutorialType = spectrel::data::TutorialType::TapSwap;
    writer.AddText("TutorialDef/t1.json", spectrel::application::TutorialDefToJson(tutorial).dump());
    // Both entries hold the id warm under different file names. The check further down for red
    // 0.9, not 0.1, tells which one was kept.
    writer.AddText("LevelPalette/first.json", Json(MakePalette("warm", 0.1f)).dump());
    writer.AddText("LevelPalette/second.json", Json(MakePalette("warm", 0.9f)).dump());
    writer.AddText("SpriteAtlas/PackIconAtlas.png", SolidPng(8, 2));
    // The frame list has no icon_p2, so pack p2 has to fall back to pk-default.
    writer.AddText("SpriteAtlas/PackIconAtlas.json", Frames({"icon_p0", "icon_p1", "pk-default"}));
    writer.AddText("SpriteAtlas/ClusterAtlas.png", SolidPng(8, 2));
    // There is no img_c1 here and clusters have no default picture, so c1 must end up without a
    // sprite.
    writer.AddText("SpriteAtlas/ClusterAtlas.json", Frames({"img_c0", "img_c2"}));
    // The rest of the test means nothing without the archive, hence an assertion that stops it.
    ASSERT_TRUE(writer.Write((folder / "gamecontent").string()));

    DataManager* data = LoadFromArchive();
    EXPECT_TRUE(engine::Log::CapturedContains("Loaded 4 clusters, of which 3 are available"));
    // The order of the lines is the order of the loading steps. The tutorial atlas line is logged
    // although the archive has no such atlas.
    EXPECT_EQ(LoadLines(), (std::vector<std::string>{"Loaded 4 clusters, of which 3 are available", "Loaded cluster data",
                                                     "Loaded tutorials", "Loaded level palettes", "Loaded pack icon atlas",
                                                     "Loaded cluster atlas", "Loaded tutorial atlas"}));

    std::vector<std::string> order;
    for (const auto& c : data->GetClusters()) order.push_back(c->Id);
    EXPECT_EQ(order, (std::vector<std::string>{"c0", "c1", "c2"}));
    EXPECT_EQ(data->GetCluster("hidden"), nullptr);
    EXPECT_EQ(data->GetPack("ph"), nullptr);
    EXPECT_EQ(data->GetLevel("LH"), nullptr);
    // The distinct ids in the available clusters are L1, L2, L3 and L5. LH is not counted, since
    // its cluster was dropped.
    EXPECT_EQ(data->GetTotalLevelCount(), 4); // L1 twice counts once

    // The first level with an id (in sorted order) stays.
    Level* l1 = data->GetLevel("L1");
    ASSERT_NE(l1, nullptr);
    // c2 was written to the archive first, but c0 has the lower Index, so its L1 with 3 is found
    // and not the one with 9.
    EXPECT_EQ(l1->PerfectScore, 3);
    ASSERT_NE(l1->Pack, nullptr);
    EXPECT_EQ(l1->Pack->Id, "p0");
    ASSERT_NE(l1->Pack->Cluster, nullptr);
    EXPECT_EQ(l1->Pack->Cluster->Id, "c0");
    // The links from level to pack to cluster must lead to the very object GetCluster returns, not
    // to a copy of it.
    EXPECT_EQ(data->GetLevel("L5")->Pack->Cluster, data->GetCluster("c2"));

    // The last palette with an id wins; lookups go by palette id.
    const spectrel::data::Palette* palette = data->GetPaletteForLevel("warm");
    ASSERT_NE(palette, nullptr);
    EXPECT_FLOAT_EQ(palette->Color1.r, 0.9f);
    EXPECT_EQ(data->GetPaletteForLevel("L1"), nullptr);

    const spectrel::data::TutorialDef* found = data->GetTutorialForLevel("L1");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->TutorialType, spectrel::data::TutorialType::TapSwap);
    EXPECT_EQ(data->GetTutorialForLevel("L2"), nullptr);

    // Icons: a known id gets its sprite, an unknown one the default; cluster pictures by ImageId.
    ASSERT_TRUE(data->GetPack("p0")->IconSprite);
    EXPECT_EQ(data->GetPack("p0")->IconSprite->name, "icon_p0");
    ASSERT_TRUE(data->GetPack("p2")->IconSprite);
    EXPECT_EQ(data->GetPack("p2")->IconSprite->name, "pk-default");
    ASSERT_TRUE(data->GetCluster("c0")->RadialSprite);
    EXPECT_EQ(data->GetCluster("c1")->RadialSprite, nullptr);
}

// Nothing is written to the folder. IsReady must still be set, or whoever waits for it would never
// go on, and the lookups must answer with null or empty results.
TEST_F(DataManagerTest, WithoutAnArchiveTheCatalogueIsEmptyButReady)
{
    DataManager* data = LoadFromArchive();
    EXPECT_TRUE(data->GetClusters().empty());
    EXPECT_EQ(data->GetTotalLevelCount(), 0);
    EXPECT_EQ(data->GetLevel("L1"), nullptr);
    EXPECT_EQ(data->GetPack("p1"), nullptr);
    EXPECT_TRUE(data->GetNonTutorialPacks().empty());
    // The line with the cluster count is absent here, while the six step lines come in the same
    // order as with an archive.
    EXPECT_EQ(LoadLines(), (std::vector<std::string>{"Loaded cluster data", "Loaded tutorials", "Loaded level palettes",
                                                     "Loaded pack icon atlas", "Loaded cluster atlas", "Loaded tutorial atlas"}));
}

TEST_F(DataManagerTest, ADamagedArchiveOrAssetLeavesTheRestLoadable)
{
    engine::ArchiveWriter writer;
    writer.AddText("Cluster/good.json", Json(MakeCluster("good", 0, true, {MakePack("p", {MakeLevel("L1")})})).dump());
    // This is valid JSON with the wrong types, a number for Id and a text for Packs. The entry is
    // left out and its neighbour good still loads.
    writer.AddText("Cluster/bad.json", R"({"Id": 7, "Packs": "nope"})");
    // The frame list beside this picture is well formed, so the picture alone is what makes the
    // atlas unusable.
    writer.AddText("SpriteAtlas/PackIconAtlas.png", "not a png");
    writer.AddText("SpriteAtlas/PackIconAtlas.json", Frames({"pk-default"}));
    ASSERT_TRUE(writer.Write((folder / "gamecontent").string()));
    DataManager* data = LoadFromArchive();
    ASSERT_EQ(data->GetClusters().size(), 1u);
    EXPECT_NE(data->GetLevel("L1"), nullptr);
    // With no atlas there is no default sprite to fall back to either, so the icon is null.
    EXPECT_EQ(data->GetPack("p")->IconSprite, nullptr);
}

TEST_F(DataManagerTest, WaitUntilReadyEndsInTheFrameTheCatalogueIsReady)
{
    auto* data = root->AddComponent<DataManager>();
    bool waited = false;
    // The lambda captures nothing and takes pointers as parameters. A coroutine keeps its
    // parameters in its own frame, whereas captures would belong to the lambda object and be gone
    // if that ended first.
    auto waiter = [](DataManager* d, bool* done) -> engine::Routine {
        co_await d->WaitUntilReady();
        *done = true;
    };
    root->AddComponent<spectrel::application::ContentManager>()->StartRoutine(waiter(data, &waited));
    for (int i = 0; i < 60 && !data->IsReady; ++i) {
        engine::StepFrame(1.0f / 60);
        engine::FinishFrame();
        // Fails just when waited is set while IsReady is not: true is then compared with false. As
        // long as waited is false, both sides are false and the check passes.
        EXPECT_EQ(waited, data->IsReady && waited);
    }
    ASSERT_TRUE(data->IsReady);
    // One more frame is allowed for the waiting routine to resume after IsReady was set.
    engine::StepFrame(1.0f / 60);
    engine::FinishFrame();
    EXPECT_TRUE(waited);
}

// Starts from a catalogue set in code, so these tests need neither an archive nor any frames
// before their first lookup.
class CatalogueRulesTest : public DataManagerTest {
protected:
    DataManager* data = nullptr;
    void SetUp() override
    {
        DataManagerTest::SetUp();
        data = root->AddComponent<DataManager>();
        // The clusters are given in the order b, a, empty with the indices 1, 0, 2, so a test that
        // sees a first knows they were sorted.
        data->SetCatalogue({MakeCluster("b", 1, true, {MakePack("p2", {MakeLevel("L3", 12)}, false, true), MakePack("p3", {MakeLevel("L4")})}),
                            MakeCluster("a", 0, true, {MakePack("tut", {MakeLevel("L1")}, true), MakePack("p1", {MakeLevel("L2")})}),
                            MakeCluster("empty", 2, true, {})},
                           {}, {MakePalette("cool", 0.2f)});
    }
};

// Sorted by Index, a comes before b, so the packs are p1, p2, p3. The pack tut is left out and the
// cluster empty adds nothing.
TEST_F(CatalogueRulesTest, LookupsWalkClustersAndPacksInOrder)
{
    EXPECT_TRUE(data->IsReady);
    std::vector<std::string> packs;
    for (Pack* p : data->GetNonTutorialPacks()) packs.push_back(p->Id);
    EXPECT_EQ(packs, (std::vector<std::string>{"p1", "p2", "p3"}));
    EXPECT_TRUE(DataManager::HasAnyBossPacks(*data->GetCluster("b")));
    EXPECT_FALSE(DataManager::HasAnyBossPacks(*data->GetCluster("a")));
    // Cluster a counts as a tutorial although its second pack, p1, is not one. A cluster without
    // packs does not count.
    EXPECT_TRUE(data->GetCluster("a")->IsTutorial());
    EXPECT_FALSE(data->GetCluster("b")->IsTutorial());
    EXPECT_FALSE(data->GetCluster("empty")->IsTutorial());
    EXPECT_EQ(data->GetCluster("A"), nullptr); // ordinal comparison
    EXPECT_NE(data->GetPaletteForLevel("cool"), nullptr);
    EXPECT_EQ(DataManager::GetXpRequiredForDailyPuzzle(), 40);
    // The result is a three-way comparison: negative for index 0 against 1, and zero for equal
    // indices.
    EXPECT_LT(DataManager::SortByIndex(*data->GetCluster("a"), *data->GetCluster("b")), 0);
    EXPECT_EQ(DataManager::SortByIndex(*data->GetCluster("a"), *data->GetCluster("a")), 0);
}

// The DataManager is already on its node when the archive is written, but no frame has run yet, so
// a load that starts with the first frame would find the file.
TEST_F(CatalogueRulesTest, ACatalogueFilledInCodeIsNotReplacedByTheArchive)
{
    engine::ArchiveWriter writer;
    writer.AddText("Cluster/other.json", Json(MakeCluster("other", 0, true, {})).dump());
    ASSERT_TRUE(writer.Write((folder / "gamecontent").string()));
    // These frames give a load time to run. Had it replaced the catalogue, other would be found
    // and a would be gone.
    for (int i = 0; i < 20; ++i) {
        engine::StepFrame(1.0f / 60);
        engine::FinishFrame();
    }
    EXPECT_EQ(data->GetCluster("other"), nullptr);
    EXPECT_NE(data->GetCluster("a"), nullptr);
}

// A tutorial pack builds its title key from Id but its body key from Name. Other packs use Name
// for both.
TEST_F(CatalogueRulesTest, PackTextKeys)
{
    Pack* tutorial = data->GetPack("tut");
    Pack* normal = data->GetPack("p1");
    EXPECT_EQ(tutorial->TitleKey(), "pack_tut_title");
    EXPECT_EQ(tutorial->BodyKey(), "pack_tut_name_body");
    EXPECT_EQ(normal->TitleKey(), "pack_p1_name_title");
    EXPECT_EQ(normal->BodyKey(), "pack_p1_name_body");
}

TEST_F(CatalogueRulesTest, ScoresAgainstPerfectAndAverage)
{
    const Level& level = *data->GetLevel("L3"); // perfect score 12
    int average = -1;
    // The lambda reads average by reference, so the loop below changes the answer by assigning to
    // the variable. An id other than L3 gets -1, the value for an unknown average.
    data->AverageScoreSource = [&](const std::string& id) { return id == "L3" ? average : -1; };
    struct Case {
        int average;
        int score;
        bool beat;
    };
    // Lower scores are better. With average 13, a score of 12 is below it and wins; with average
    // 10, the same 12 wins because it reaches the perfect score. Against average 12, a score of 13
    // is neither. An average of 0 counts as known, unlike -1.
    const Case cases[] = {
        {-1, 12, false}, {-1, 1, false},             // no known average: never beaten, even when perfect
        {13, 12, true},  {13, 13, false},            // below the average beats it, equal does not
        {12, 12, true},  {10, 12, true},             // equal to or above the average only when perfect
        {12, 11, true},  {12, 13, false}, {0, 12, true},
    };
    for (const Case& c : cases) {
        average = c.average;
        EXPECT_EQ(data->DidBeatAverageScore(level, c.score), c.beat) << "average " << c.average << " score " << c.score;
    }
    EXPECT_TRUE(DataManager::DidGetPerfectScore(level, 12));
    // A score below the perfect one counts as perfect too: 3 and 12 pass against 12, and 13 does
    // not.
    EXPECT_TRUE(DataManager::DidGetPerfectScore(level, 3));
    EXPECT_FALSE(DataManager::DidGetPerfectScore(level, 13));
}

TEST(CatalogueRecordsTest, RecordsRoundTripWithTheirFieldNamesAsKeys)
{
    Cluster cluster = MakeCluster("c", 4, true, {MakePack("p", {MakeLevel("L1", 7)}, true, true)});
    cluster.XpRequired = 12;
    cluster.IsAvailableForDivination = true;
    cluster.MusicIndex = 3;
    cluster.Packs[0].UseScores = true;
    cluster.Packs[0].Levels[0].IsSecret = true;
    cluster.Packs[0].Levels[0].BoardPaletteName = "warm";
    cluster.Packs[0].Levels[0].PaletteComplexity = PaletteComplexity::Hi;
    cluster.Packs[0].Levels[0].PaletteIndex = 2;
    // The JSON type keeps keys in the order they were inserted, so the key check below also fixes
    // the order in which fields are written.
    Json json = cluster;
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Index", "Id", "XpRequired", "Packs", "IsAvailable", "ImageId",
                                              "IsAvailableForDivination", "MusicIndex"}));
    EXPECT_EQ(json["Packs"][0]["Levels"][0]["BoardAssetName"], "board_L1");

    Cluster back = json.get<Cluster>();
    // Compared as JSON, so this covers the fields that are written; a field left out of the output
    // would go unnoticed here.
    EXPECT_EQ(Json(back), json);
    EXPECT_EQ(back.Packs[0].Levels[0].PaletteComplexity, PaletteComplexity::Hi);

    LevelPalette palette = MakePalette("warm", 0.75f);
    LevelPalette paletteBack = Json(palette).get<LevelPalette>();
    EXPECT_EQ(paletteBack.Id, "warm");
    EXPECT_EQ(paletteBack.Palette, palette.Palette);

    // Missing fields keep their defaults.
    Level sparse = Json{{"Id", "x"}}.get<Level>();
    EXPECT_EQ(sparse.PaletteIndex, -1);
    EXPECT_EQ(sparse.PerfectScore, 0);
}

// Dropping any member changes what reads back: every member written is also read.
template <class T>
void ExpectEveryMemberIsRead(const T& record)
{
    // Each member of the record must differ from its default. With PerfectScore 0, for example,
    // dropping the key would read back as 0 again and be reported as not read.
    const Json json = record;
    EXPECT_EQ(Json(json.get<T>()), json);
    for (auto it = json.begin(); it != json.end(); ++it) {
        // Each round removes one key from a fresh copy, so the iterator over json stays valid.
        // Just the top level is covered: the fields inside Packs are checked by the separate calls
        // for Pack and Level.
        Json without = json;
        without.erase(it.key());
        EXPECT_NE(Json(without.get<T>()), json) << it.key() << " is not read";
    }
}

TEST(CatalogueRecordsTest, FullyPopulatedRecordsReadBackEveryMember)
{
    // The values from here on are chosen to differ from what an empty record holds, as
    // ExpectEveryMemberIsRead requires.
    Level level = MakeLevel("L1", 7);
    level.IsSecret = true;
    level.BaseBoardId = "base";
    level.BoardPaletteName = "warm";
    level.PaletteComplexity = PaletteComplexity::Hi;
    level.PaletteIndex = 2;
    Pack pack = MakePack("p", {level}, true, true);
    pack.ClusterId = "c";
    pack.UseScores = true;
    Cluster cluster = MakeCluster("c", 4, true, {pack});
    cluster.XpRequired = 12;
    cluster.IsAvailableForDivination = true;
    cluster.MusicIndex = 3;
    LevelPalette palette = MakePalette("warm", 0.75f);
    palette.Palette.Color4 = engine::Color(0.1f, 0.2f, 0.3f, 0.4f);
    {
        SCOPED_TRACE("Level");
        ExpectEveryMemberIsRead(level);
    }
    {
        SCOPED_TRACE("Pack");
        ExpectEveryMemberIsRead(pack);
    }
    {
        SCOPED_TRACE("Cluster");
        ExpectEveryMemberIsRead(cluster);
    }
    {
        SCOPED_TRACE("LevelPalette");
        ExpectEveryMemberIsRead(palette);
        // Pins the exact text, including key order. Floats are widened to double before printing,
        // so 0.1f appears as 0.10000000149011612, while 0.75, 0.5 and 0.25 are exact in binary and
        // stay short. Color2 and Color3 were never set and show the default.
        EXPECT_EQ(Json(palette).dump(), R"({"Id":"warm","Palette":{"Color1":{"r":0.75,"g":0.5,"b":0.25,"a":1.0},)"
                                        R"("Color2":{"r":1.0,"g":0.0,"b":0.0,"a":1.0},"Color3":{"r":1.0,"g":0.0,"b":0.0,"a":1.0},)"
                                        R"("Color4":{"r":0.10000000149011612,"g":0.20000000298023224,"b":0.30000001192092896,"a":0.4000000059604645}}})");
    }
}

} // namespace
