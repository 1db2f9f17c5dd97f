/*
 * Checks the plain board, palette and tutorial records by value, with no scene and no files. The
 * perfect score is worked out from hand-made tile lists, new records are compared with their
 * expected defaults, and a full definition is sent through the array-based interchange form and
 * back. The conversions must lose nothing on a complete definition and must fill gaps in a sparse
 * one with fixed values.
 */
#include "lib/data/board_def.h"

#include <gtest/gtest.h>

#include "lib/data/board_def_dto.h"
#include "lib/data/palette_def.h"
#include "lib/data/palette_group_def.h"
#include "lib/data/tutorial_def.h"

using namespace spectrel::data;

namespace {

// "P3L1" is three unlocked and one locked tile of shape P, and so on.
BoardDef WithTiles(const std::vector<std::tuple<std::string, int, int>>& groups)
{
    BoardDef def;
    for (const auto& [shape, unlocked, locked] : groups) {
        // Unlocked tiles line up in row 0 and locked ones in row 1. Groups of different shapes
        // share the same spots, which is harmless here because the tests look only at the score.
        for (int i = 0; i < unlocked; ++i) def.Tiles.push_back({shape, {float(i), 0}, 0, false});
        for (int i = 0; i < locked; ++i) def.Tiles.push_back({shape, {float(i), 1}, 0, true});
    }
    return def;
}

} // namespace

TEST(BoardDefTest, PerfectScore)
{
    struct Case {
        const char* what;
        BoardDef def;
        int score;
    };
    // Each shape adds its unlocked tiles minus one, and never less than zero, since the last tile
    // falls into place with the swap before it. For 4, 1 and 7 that is 3 + 0 + 6 = 9. "A" and "a"
    // are separate shapes, so two of each give 1 + 1 = 2 rather than 3.
    const Case cases[] = {
        {"no tiles", BoardDef{}, 0},
        {"all locked", WithTiles({{"A", 0, 5}, {"B", 0, 2}}), 0},
        {"one unlocked among locked", WithTiles({{"A", 1, 6}}), 0},
        {"4, 1 and 7 unlocked", WithTiles({{"A", 4, 2}, {"B", 1, 1}, {"C", 7, 0}}), 9},
        {"shapes by exact text", WithTiles({{"A", 2, 0}, {"a", 2, 0}}), 2},
        {"two unlocked", WithTiles({{"Hex", 2, 0}}), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.def.CalculatePerfectScore(), c.score) << c.what;

    // Interleaved tiles of one shape still form one group.
    BoardDef mixed;
    for (const char* s : {"A", "B", "A", "B", "A"}) mixed.Tiles.push_back({s, {}, 0, false});
    // Three A and two B give 2 + 1. Counting runs of neighbouring tiles instead would give 0.
    EXPECT_EQ(mixed.CalculatePerfectScore(), 3);
}

TEST(BoardDefTest, DefaultsOfNewRecords)
{
    Palette p;
    // A colour nobody has set is opaque red.
    for (engine::Color c : {p.Color1, p.Color2, p.Color3, p.Color4}) EXPECT_EQ(c, engine::Color(1, 0, 0, 1));
    PaletteDef def;
    EXPECT_TRUE(def.Tags.empty());
    EXPECT_EQ(def.CalcData, PaletteCalcData{});
    EXPECT_TRUE(spectrel::leveleditor::PaletteGroupDef{}.Palettes.empty());
    EXPECT_TRUE(OrderWrapper{}.Ordering.empty());
    EXPECT_TRUE(TutorialDef{}.TileOrders.empty());
    EXPECT_FALSE(BoardDef{}.Palette.has_value());
    EXPECT_EQ(ShapeDef{}.RotationaSymmetry, 0);
}

TEST(BoardDefTest, PaletteDefAndCalcData)
{
    PaletteDef def;
    def.Color1 = {0.1f, 0.2f, 0.3f, 0.4f};
    def.Color4 = {0.9f, 0.8f, 0.7f, 1};
    Palette p = def.ToPalette();
    EXPECT_EQ(p.Color1, def.Color1);
    // Color2 was never assigned, so this shows that untouched colours are carried over with their
    // default.
    EXPECT_EQ(p.Color2, def.Color2);
    EXPECT_EQ(p.Color4, def.Color4);
    // The alpha of 0.4 is dropped.
    EXPECT_EQ(PaletteDef::ColorToVector3({0.1f, 0.2f, 0.3f, 0.4f}), engine::Vector3(0.1f, 0.2f, 0.3f));

    PaletteCalcData data;
    data.Distance = 0.12345f;
    data.AverageSaturation = 0.5f;
    data.AverageValue = 0.666f;
    data.HueRange = 12.3456f;
    // Distance is printed with three decimals and the others with two, rounded: 0.666 becomes 0.67
    // and 12.3456 becomes 12.35. An empty tag list still prints its brackets.
    EXPECT_EQ(data.ToString(), "Dist=0.123, Sat=0.50, Val=0.67, HueRange=12.35, Tags=[]");
    data.Tags = {"warm", "soft"};
    EXPECT_EQ(data.ToString(), "Dist=0.123, Sat=0.50, Val=0.67, HueRange=12.35, Tags=[warm, soft]");
}

TEST(BoardDefTest, OrderWrapperIndexer)
{
    OrderWrapper w{"A", {2, 0, 1}};
    EXPECT_EQ(w[0], 2);
    // The indexer returns a reference, so the assignment reaches the stored list.
    w[1] = 5;
    EXPECT_EQ(w.Ordering, (std::vector<int32_t>{2, 5, 1}));
}

TEST(BoardDefTest, InterchangeFormRoundTrips)
{
    BoardDef def;
    def.Name = "Board";
    def.Position = {1, 2, 3};
    def.Shapes = {{"Sq", {0.5f, -0.5f, 0}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4}};
    def.Tiles = {{"Sq", {1, 2}, 90, false}, {"Sq", {3, 4}, 0, true}};
    def.Bounds = engine::Bounds({1, 1, 0}, {4, 2, 0});
    def.IsSecret = true;
    def.Palette = Palette{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5f}};
    def.ColorRect = {-1, -2, 4, 5};
    def.VoronoiNoise = 0.05f;
    def.Tags = {"square"};

    BoardDefDto dto = ToDto(def);
    EXPECT_EQ(dto.Position, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(dto.BoundsSize, (std::vector<float>{4, 2, 0})); // full size, not extents
    EXPECT_EQ(dto.ColorRect, (std::vector<float>{-1, -2, 4, 5}));
    ASSERT_TRUE(dto.Palette.has_value());
    EXPECT_EQ(dto.Palette->Color4, (std::vector<float>{1, 1, 1, 0.5f}));
    EXPECT_EQ(dto.Shapes[0].Vertices[2], (std::vector<float>{1, 1}));
    EXPECT_EQ(FromDto(dto), def);

    // A missing palette must stay missing in both directions and not turn into a default one.
    def.Palette.reset();
    EXPECT_FALSE(ToDto(def).Palette.has_value());
    EXPECT_EQ(FromDto(ToDto(def)), def);

    // Short arrays read as zeros, colours as opaque.
    BoardDefDto sparse;
    sparse.Position = {7};
    // The first colour has three parts and gains an alpha of 1; the empty ones become opaque
    // black, not the red that a new Palette starts with.
    sparse.Palette = PaletteDto{{0.5f, 0.5f, 0.5f}, {}, {}, {}};
    BoardDef read = FromDto(sparse);
    EXPECT_EQ(read.Position, engine::Vector3(7, 0, 0));
    EXPECT_EQ(read.Palette->Color1, engine::Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(read.Palette->Color2, engine::Color(0, 0, 0, 1));
}
