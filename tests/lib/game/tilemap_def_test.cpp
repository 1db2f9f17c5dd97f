/*
 * Checks how a tilemap definition stores its grid and reads it back. The tests fill in the public
 * size, repeat and grid fields, let the definition normalise them, and then look cells up. With
 * default limits a cell's linear index is x + 16 * y, because the stride comes from the maximum
 * width of 16 and not from Width. Plain lookups pass through ResolveIndex, which folds a cell onto
 * the repeated pattern block, while the raw lookups read the stored cell itself.
 */
#include "lib/game/tilemap_def.h"

#include <gtest/gtest.h>

namespace spectrel::data {
namespace {

TEST(TilemapDefTest, ResolveIndexRepeatsThePatternBlock)
{
    TilemapDef def;
    def.Width = 8;
    def.Height = 8;
    def.RepeatMode = TilemapRepeatMode::Rect;
    def.RepeatWidth = 2;
    def.RepeatHeight = 2;
    EXPECT_EQ(def.ResolveIndex(5 + 16 * 3), 1 + 16 * 1); // cell (5, 3) shows cell (1, 1), index 17

    struct Case {
        TilemapRepeatMode mode;
        int repeatW, repeatH;
        int x, y, expectX, expectY;
    };
    const Case cases[] = {
        {TilemapRepeatMode::Off, 2, 2, 5, 3, 5, 3},     // no repeat at all
        {TilemapRepeatMode::Rect, 0, 0, 5, 3, 5, 3},    // a zero block repeats nothing
        {TilemapRepeatMode::Rect, 3, 0, 5, 3, 2, 3},    // only across
        {TilemapRepeatMode::Rows, 0, 2, 5, 3, 5, 1},    // full rows repeat downwards
        {TilemapRepeatMode::Cols, 2, 0, 5, 3, 1, 3},    // full columns repeat across
    };
    // Each case is normalised before it is resolved, as a zero size means something different in
    // each mode. For Rect 3 x 0, x = 5 becomes 5 % 3 = 2 and y stays 3; for Rows the width is
    // widened to the full map, so only y changes, 3 % 2 = 1.
    for (const Case& c : cases) {
        TilemapDef d;
        d.Width = 8;
        d.Height = 8;
        d.RepeatMode = c.mode;
        d.RepeatWidth = c.repeatW;
        d.RepeatHeight = c.repeatH;
        d.NormalizeRepeatSettings();
        EXPECT_EQ(d.ResolveIndex(c.x + 16 * c.y), c.expectX + 16 * c.expectY) << int(c.mode);
    }
    // Out of range is returned unchanged.
    EXPECT_EQ(def.ResolveIndex(-3), -3);
    // The default storage is 16 x 16 = 256 cells, so 255 is the last valid index and 256 the first
    // one past it.
    EXPECT_EQ(def.ResolveIndex(256), 256);
    TilemapDef off;
    off.RepeatMode = TilemapRepeatMode::Off;
    for (int i = 0; i < off.CellCount(); ++i) ASSERT_EQ(off.ResolveIndex(i), i);
}

TEST(TilemapDefTest, SizesAndRepeatSettingsAreNormalised)
{
    TilemapDef rows;
    rows.RepeatMode = TilemapRepeatMode::Rows;
    // Rows ignores the given block width and takes the full map width; a height of 99 is cut down
    // to the map's own height.
    rows.RepeatWidth = 1;
    rows.RepeatHeight = 99;
    rows.NormalizeRepeatSettings();
    EXPECT_EQ(rows.RepeatWidth, rows.Width);
    EXPECT_EQ(rows.RepeatHeight, rows.Height);

    TilemapDef cols;
    cols.RepeatMode = TilemapRepeatMode::Cols;
    // A negative size becomes 0, meaning no repeat in that direction. The height was never set,
    // yet Cols fills it with the full map height.
    cols.RepeatWidth = -4;
    cols.NormalizeRepeatSettings();
    EXPECT_EQ(cols.RepeatWidth, 0);
    EXPECT_EQ(cols.RepeatHeight, cols.Height);

    TilemapDef off;
    off.RepeatMode = TilemapRepeatMode::Off;
    off.RepeatWidth = off.RepeatHeight = 2;
    off.NormalizeRepeatSettings();
    EXPECT_EQ(off.RepeatWidth + off.RepeatHeight, 0);
    EXPECT_EQ(off.GetEffectiveRepeatWidth(), 0);

    TilemapDef narrow;
    narrow.Width = 0;
    narrow.Height = -2;
    narrow.MaxHeight = 0;
    // Sizes below 1 are raised to 1. The arrays are sized by the maximum dimensions, 16 * 1 = 16,
    // and not by Width * Height, which would be 1 here.
    narrow.EnsureCapacity();
    EXPECT_EQ(narrow.Width, 1);
    EXPECT_EQ(narrow.Height, 1);
    EXPECT_EQ(narrow.MaxHeight, 1);
    EXPECT_EQ(narrow.TileIndices.size(), 16u);

    TilemapDef wide;
    wide.Width = 20;
    wide.EnsureCapacity();
    EXPECT_EQ(wide.Width, 16);
    EXPECT_EQ(wide.TileIndices.size(), 256u);
}

TEST(TilemapDefTest, CompactArraysKeepEntriesByLinearIndex)
{
    TilemapDef def;
    // The three lists run in parallel by cell: ids, rotation steps and hidden masks. The empty id
    // is stored as tile index -1, "A" as 0 and "B" as 1.
    def.SetGridData({"", "A", "B"}, {0, 1, 2}, {0, 4, 8});
    // With the stride down from 16 to 2, linear index 2 moves from cell (2, 0) to cell (0, 1); the
    // entry itself stays at index 2.
    def.MaxWidth = 2; // the same linear entries now fall into other rows
    def.MaxHeight = 2;
    def.EnsureCompactArrays(def.CellCount());
    ASSERT_EQ(def.TileIndices.size(), 4u);
    EXPECT_EQ(def.TileIndices, (std::vector<int32_t>{-1, 0, 1, -1}));
    EXPECT_EQ(def.RotationSteps, (std::vector<uint8_t>{0, 1, 2, 0}));
    EXPECT_EQ(def.SubtileHiddenBitmasks, (std::vector<int32_t>{0, 4, 8, 0}));
    // Growing from 4 to 9 entries keeps the first four and fills the new tile indices with -1, the
    // mark of an empty cell.
    def.MaxWidth = def.MaxHeight = 3;
    def.EnsureCompactArrays(def.CellCount());
    EXPECT_EQ(def.TileIndices, (std::vector<int32_t>{-1, 0, 1, -1, -1, -1, -1, -1, -1}));
}

TEST(TilemapDefTest, SetGridDataTrimsIdsAndSkipsEmptyCells)
{
    TilemapDef def;
    // The rotation and mask lists may be shorter than the id list; cells past their end read as 0.
    // Ids are trimmed but stay case-sensitive, so " A " shares index 0 with "A" while "a" gets an
    // index of its own.
    def.SetGridData({"A", " A ", "?", "-1", "", "a", "B"}, {5, 0, 1, 1, 1, -1}, {7});
    EXPECT_EQ(def.UsedTileIds, (std::vector<std::string>{"A", "a", "B"}));
    EXPECT_EQ((std::vector<int32_t>(def.TileIndices.begin(), def.TileIndices.begin() + 8)),
              (std::vector<int32_t>{0, 0, -1, -1, -1, 1, 2, -1}));
    EXPECT_EQ(def.RotationSteps[0], 1); // 5 AND 3
    EXPECT_EQ(def.RotationSteps[5], 3); // -1 AND 3
    EXPECT_EQ(def.RotationSteps[2], 0); // empty cells keep no rotation
    EXPECT_EQ(def.SubtileHiddenBitmasks[0], 7);
    EXPECT_EQ(def.SubtileHiddenBitmasks[1], 0);

    EXPECT_EQ(def.GetCellId(1), "A");
    EXPECT_EQ(def.GetCellId(2), "");
    EXPECT_EQ(def.GetCellId(-1), "");
    EXPECT_EQ(def.GetCellId(9999), "");
    EXPECT_EQ(def.GetRotation(9999), 0);
    EXPECT_EQ(def.GetSubtileHiddenBitmask(-5), 0);
    // Rotations wrap into 0 to 3 by masking with 3, for negative values too: 6 is binary 110,
    // which leaves 2.
    EXPECT_EQ(TilemapDef::NormalizeRotation(-1), 3);
    EXPECT_EQ(TilemapDef::NormalizeRotation(6), 2);
}

TEST(TilemapDefTest, RepeatedLookupsAndRawLookups)
{
    TilemapDef def;
    def.Width = 6;
    def.Height = 4;
    // The block is 2 x 1, so a lookup keeps x % 2 and drops to row 0: cell (3, 2) reads cell (1,
    // 0), which holds "Y". RepeatMode stays at its default, which repeats in both directions here.
    def.RepeatWidth = 2;
    def.RepeatHeight = 1;
    std::vector<std::string> cells(def.CellCount());
    std::vector<int32_t> rot(def.CellCount()), masks(def.CellCount());
    cells[0] = "X";
    cells[1] = "Y";
    rot[1] = 3;
    masks[1] = 2;
    cells[4] = "Z"; // outside the pattern block: only raw reads see it
    def.SetGridData(cells, rot, masks);
    EXPECT_EQ(def.GetCellId(4), "X");
    EXPECT_EQ(def.GetRawCellId(4), "Z");
    EXPECT_EQ(def.GetCellId(3 + 16 * 2), "Y");
    EXPECT_EQ(def.GetRotation(3 + 16 * 2), 3);
    EXPECT_EQ(def.GetSubtileHiddenBitmask(5 + 16 * 3), 2);
    // Nothing was stored at cell (3, 2) itself, so the raw read gives 0 where the repeated one
    // gives 3.
    EXPECT_EQ(def.GetRawRotation(3 + 16 * 2), 0);
    EXPECT_EQ(def.GetRawSubtileHiddenBitmask(1), 2);
}

} // namespace
} // namespace spectrel::data
