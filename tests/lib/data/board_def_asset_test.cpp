/*
 * Checks that board definitions survive the trip to JSON text and back, that absent optional
 * members get defaults, and that bad input yields no definition. One sample definition feeds the
 * round-trip tests: it is written, read again under a given name and compared, sometimes after one
 * member has been cut from the JSON. The fixture captures the engine log, so failure tests can
 * count errors and look for the reason. Further tests cover the self-intersection check and
 * loading and saving by path.
 */
#include "lib/data/board_def_asset.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace spectrel::data {
namespace {

// Captures the log during a test, since Read reports a fault as a log line besides returning an
// empty optional. The log settings are static and shared by the whole test program, so TearDown
// puts them back.
class BoardDefAssetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
    }
    void TearDown() override
    {
        engine::Log::SetCapture(false);
        engine::Log::SetEchoToStderr(true);
    }
    static int Errors()
    {
        int n = 0;
        for (const auto& l : engine::Log::Captured()) n += l.level == engine::LogLevel::Error;
        return n;
    }
};

BoardDef SampleDef()
{
    BoardDef def;
    def.Name = "Board";
    def.Position = {1, 2, 3};
    // The square has a position and a symmetry, the first tile is locked and the second is turned
    // by 90 degrees. EveryWrittenMemberIsRead relies on such values, because a member left at its
    // default in every record could be dropped without changing the result.
    def.Shapes = {{"Square", {0.1f, 0.2f, 0}, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, 4},
                  {"Tri", {}, {{0, 0}, {1, 0}, {0, 1}}, 0}};
    def.Tiles = {{"Square", {0, 0}, 0, true}, {"Square", {1, 0}, 90, false}, {"Tri", {2, 0.25f}, 33.3f, false}};
    def.Bounds = engine::Bounds({1, 0, 0}, {3, 1, 0});
    def.IsSecret = true;
    def.Palette = Palette{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}, {0.25f, 0.5f, 0.75f, 1}};
    def.ColorRect = {-0.5f, -0.5f, 3, 1};
    def.VoronoiNoise = 0.05f;
    def.Tags = {"easy", "squares"};
    return def;
}

TEST_F(BoardDefAssetTest, WriteThenReadGivesTheSameDefinition)
{
    const BoardDef def = SampleDef();
    const std::string json = BoardDefAsset::Write(def);
    const auto back = BoardDefAsset::Read(json, "level_1");
    ASSERT_TRUE(back.has_value());
    // `name` comes from Read's second argument and is not part of the JSON, unlike `Name`, so it
    // has to be set before comparing.
    BoardDef expected = def;
    expected.name = "level_1";
    EXPECT_EQ(*back, expected);
    EXPECT_EQ(Errors(), 0);

    // The element orders of the arrays and the member order of the records.
    const auto j = nlohmann::ordered_json::parse(json);
    EXPECT_EQ(j["Position"], nlohmann::ordered_json::parse("[1.0, 2.0, 3.0]"));
    EXPECT_EQ(j["ColorRect"], nlohmann::ordered_json::parse("[-0.5, -0.5, 3.0, 1.0]"));
    EXPECT_EQ(j["Palette"]["Color3"], nlohmann::ordered_json::parse("[0.0, 0.0, 1.0, 0.5]"));
    EXPECT_EQ(j["BoundsSize"], nlohmann::ordered_json::parse("[3.0, 1.0, 0.0]"));
    // ordered_json keeps members in the order of the text, where plain nlohmann::json would sort
    // them by key. Comparing the whole list also catches a member added to or lost from the
    // output.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Name", "Position", "Shapes", "Tiles", "BoundsCenter", "BoundsSize",
                                              "IsSecret", "Palette", "ColorRect", "VoronoiNoise", "Tags"}));
}

// Every member written is read: dropping it (from the board, from every shape, from every tile or
// from the palette) changes the definition that comes back, or is refused when it is required.
TEST_F(BoardDefAssetTest, EveryWrittenMemberIsRead)
{
    const BoardDef def = SampleDef();
    const auto full = nlohmann::ordered_json::parse(BoardDefAsset::Write(def));
    // The baseline is itself read back, under the same name "x" as the reduced versions, so a
    // difference can come only from the dropped member.
    const auto expected = BoardDefAsset::Read(full.dump(), "x");
    ASSERT_TRUE(expected.has_value());
    auto dropChanges = [&](const std::string& where, const std::function<void(nlohmann::ordered_json&)>& drop) {
        // Works on a copy, so each drop starts from the complete JSON and the loops below can go
        // on iterating over `full`.
        nlohmann::ordered_json without = full;
        drop(without);
        const auto back = BoardDefAsset::Read(without.dump(), "x");
        EXPECT_TRUE(!back.has_value() || !(*back == *expected)) << where << " is not read";
    };
    for (auto it = full.begin(); it != full.end(); ++it)
        dropChanges(it.key(), [key = it.key()](auto& j) { j.erase(key); });
    // Keys come from the first record but are erased from all records of the list. Erasing Locked
    // from the second tile alone would go unnoticed, because that tile is unlocked anyway.
    for (const char* list : {"Shapes", "Tiles"})
        for (auto it = full[list][0].begin(); it != full[list][0].end(); ++it)
            dropChanges(std::string(list) + " " + it.key(), [list, key = it.key()](auto& j) {
                for (auto& record : j[list]) record.erase(key);
            });
    for (auto it = full["Palette"].begin(); it != full["Palette"].end(); ++it)
        dropChanges("Palette " + it.key(), [key = it.key()](auto& j) { j["Palette"].erase(key); });
}

TEST_F(BoardDefAssetTest, MissingOptionalMembersTakeDefaults)
{
    // The null Palette must count as an absent one, not as a malformed object. The tile has no
    // rotation or lock flag, and the board no position or bounds.
    const auto def = BoardDefAsset::Read(R"({"Shapes":[{"Type":"T","Vertices":[[0,0],[1,0],[0,1]]}],
                                             "Tiles":[{"Shape":"T","Pos":[2,3]}],"Palette":null})",
                                         "minimal");
    ASSERT_TRUE(def.has_value());
    EXPECT_FALSE(def->Palette.has_value());
    EXPECT_EQ(def->Position, engine::Vector3(0, 0, 0));
    EXPECT_EQ(def->Tiles[0].Pos, engine::Vector2(2, 3));
    EXPECT_FALSE(def->Tiles[0].Locked);
    EXPECT_EQ(def->Shapes[0].RotationaSymmetry, 0);

    // No palette written means none read back.
    BoardDef noPalette = SampleDef();
    noPalette.Palette.reset();
    const auto back = BoardDefAsset::Read(BoardDefAsset::Write(noPalette), "x");
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->Palette.has_value());
}

TEST_F(BoardDefAssetTest, MalformedDefinitionsGiveOneClearErrorAndNothing)
{
    const std::string shape = R"({"Type":"T","Vertices":[[0,0],[1,0],[0,1]]})";
    auto board = [&](const std::string& shapes, const std::string& tiles) {
        return R"({"Shapes":[)" + shapes + R"(],"Tiles":[)" + tiles + "]}";
    };
    struct Case {
        std::string name, json, reason;
    };
    // Beyond the scale limits: a many-sided shape and more tiles than any board could use.
    std::string manySided = R"({"Type":"T","Vertices":[)";
    // The `<=` makes 1001 vertices, one past the limit. They lie on the unit circle, and the last
    // angle, 1000 * 0.0062 = 6.2, stays below a full turn of about 6.283, so the outline does not
    // overlap itself and the count is the only fault.
    for (size_t k = 0; k <= BoardDefAsset::MaxVerticesPerShape; ++k)
        manySided += (k ? "," : "") + std::string("[") + std::to_string(std::cos(k * 0.0062)) + "," + std::to_string(std::sin(k * 0.0062)) + "]";
    manySided += "]}";
    std::string manyTiles;
    for (size_t k = 0; k <= BoardDefAsset::MaxTiles; ++k) manyTiles += (k ? "," : "") + std::string(R"({"Shape":"T","Pos":[0,0]})");
    // The reasons pin down which check answers. 1e999 overflows a double and fails in the parser,
    // while 1e39 fits a double but exceeds the float maximum of about 3.4e38 and is refused later.
    // The oversized text is all spaces, which is not valid JSON either, so its expected reason
    // requires the size check to come before parsing.
    const std::vector<Case> cases = {
        {"too many vertices", board(manySided, ""), "1001 vertices, more than the limit of 1000"},
        {"too many tiles", board(shape, manyTiles), "20001 tiles, more than the limit of 20000"},
        {"too many bytes", std::string(BoardDefAsset::MaxDefinitionBytes + 1, ' '), "more than the limit of"},
        {"bad JSON", R"({"Shapes": [)", "bad JSON"},
        {"not an object", "[1, 2]", "not an object"},
        {"unknown shape", board(shape, R"({"Shape":"X","Pos":[0,0]})"), "unknown shape \"X\""},
        {"shape names are exact", board(shape, R"({"Shape":"t","Pos":[0,0]})"), "unknown shape \"t\""},
        {"two vertices", board(R"({"Type":"T","Vertices":[[0,0],[1,0]]})", ""), "has 2 vertices, needs at least 3"},
        {"no vertices", board(R"({"Type":"T"})", ""), "has 0 vertices"},
        {"bow tie outline", board(R"({"Type":"T","Vertices":[[0,0],[2,2],[2,0],[0,2]]})", ""), "self-intersecting"},
        {"collinear outline", board(R"({"Type":"T","Vertices":[[0,0],[1,0],[2,0]]})", ""), "self-intersecting"},
        {"infinite number", board(shape, R"({"Shape":"T","Pos":[1e999,0]})"), "bad JSON: number overflow"},
        {"beyond float range", board(shape, R"({"Shape":"T","Pos":[0,1e39]})"), "not a finite number"},
        {"NaN literal", board(shape, R"({"Shape":"T","Pos":[NaN,0]})"), "bad JSON"},
        {"text for a number", board(shape, R"({"Shape":"T","Pos":["1",0]})"), "tile 0 Pos[0] is not a number"},
        {"short position", board(shape, R"({"Shape":"T","Pos":[1]})"), "Pos needs 2 numbers, has 1"},
        {"tile without shape", board(shape, R"({"Pos":[0,0]})"), "tile 0 has no Shape"},
        {"fractional symmetry", board(R"({"Type":"T","Vertices":[[0,0],[1,0],[0,1]],"RotationaSymmetry":2.5})", ""),
         "RotationaSymmetry is not a 32-bit whole number"},
        {"huge symmetry", board(R"({"Type":"T","Vertices":[[0,0],[1,0],[0,1]],"RotationaSymmetry":9999999999})", ""),
         "RotationaSymmetry is not a 32-bit whole number"},
        {"text for a flag", board(shape, R"({"Shape":"T","Pos":[0,0],"Locked":"yes"})"), "Locked is not true or false"},
        {"short colour", R"({"Palette":{"Color1":[1,0],"Color2":[1,0,0],"Color3":[1,0,0],"Color4":[1,0,0]}})",
         "Palette Color1 needs 3 to 4 numbers"},
        {"shapes not a list", R"({"Shapes":{}})", "Shapes is not an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the single-error count below would include the errors of earlier cases.
        engine::Log::ClearCaptured();
        EXPECT_FALSE(BoardDefAsset::Read(c.json, "broken").has_value());
        EXPECT_EQ(Errors(), 1);
        EXPECT_TRUE(engine::Log::CapturedContains("BoardDefAsset: broken: "));
        EXPECT_TRUE(engine::Log::CapturedContains(c.reason)) << engine::Log::Captured().back().message;
    }
}

TEST_F(BoardDefAssetTest, SelfIntersectionTest)
{
    using V = std::vector<engine::Vector2>;
    struct Case {
        std::string name;
        V outline;
        bool expected;
    };
    // Touching counts as intersecting: the edge from (0,0) to (4,0) runs through the later vertex
    // (2,0), and the figure eight visits (1,1) twice. A point repeated directly after itself, or
    // the first point repeated at the end, only adds an edge of zero length and must be tolerated.
    // The clockwise L shows that winding direction does not matter.
    const std::vector<Case> cases = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
        {"clockwise L", {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}, false},
        {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, false},
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true},
        {"spike folding back", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, true},
        {"figure eight through a vertex", {{0, 0}, {1, 1}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}, true},
        {"edge touching a vertex", {{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, 2}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(BoardDefAsset::IsSelfIntersecting(c.outline), c.expected) << c.name;
}

TEST_F(BoardDefAssetTest, FilesAreNamedByTheirStemAndUnreadableOnesAreReported)
{
    const std::string path = ::testing::TempDir() + "board_def_asset_test_level_7.json";
    ASSERT_TRUE(BoardDefAsset::Save(SampleDef(), path));
    const auto def = BoardDefAsset::Load(path);
    ASSERT_TRUE(def.has_value());
    // The name is the file name without folder and extension; the `Name` stored in the JSON is
    // "Board".
    EXPECT_EQ(def->name, "board_def_asset_test_level_7");
    // Deleting the file also sets up the next check, a load from a path that no longer exists.
    std::remove(path.c_str());

    EXPECT_FALSE(BoardDefAsset::Load(path).has_value());
    EXPECT_TRUE(engine::Log::CapturedContains("BoardDefAsset: cannot open " + path));
    EXPECT_FALSE(BoardDefAsset::Save(SampleDef(), "/nonexistent-folder/x.json"));
}

} // namespace
} // namespace spectrel::data
