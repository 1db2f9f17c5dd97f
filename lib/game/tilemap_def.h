#pragma once
// A board authored as a grid of cells, each naming a binding template, with repeats of a pattern block.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/data/palette.h"

namespace spectrel::data {

enum class TilemapRepeatMode : int32_t { Rect = 0, Off = 1, Rows = 2, Cols = 3 };

struct TilemapDef {
    std::string name; // the asset's own name (names the board object and its parent container)

    int32_t MaxWidth = 16;  // storage width (row stride)
    int32_t MaxHeight = 16;
    int32_t Width = 5;      // used width, 1..MaxWidth
    int32_t Height = 7;
    TilemapRepeatMode RepeatMode = TilemapRepeatMode::Rect;
    int32_t RepeatWidth = 0;  // pattern size, 0..Width
    int32_t RepeatHeight = 0;
    int32_t TilemapTags = 0;
    bool IsMotif = false;
    bool PaletteLocked = false;
    bool EditLocked = false;
    float VoronoiNoise = 0;
    std::optional<data::Palette> Palette; // none: a fallback palette is used
    std::vector<std::string> UsedTileIds; // distinct binding ids in first-use order
    std::vector<int32_t> TileIndices;     // per cell: index into UsedTileIds, -1 when empty
    std::vector<uint8_t> RotationSteps;   // per cell: clockwise quarter turns 0..3
    std::vector<int32_t> SubtileHiddenBitmasks; // per cell: bit k hides the binding's k-th piece

    TilemapDef();

    int32_t CellCount() const { return MaxWidth * MaxHeight; }
    void EnsureCapacity();
    void NormalizeRepeatSettings();
    // Resizes the per-cell arrays to `count`, keeping entries by linear index.
    void EnsureCompactArrays(int32_t count);
    // Replaces the grid from per-cell ids, rotations and hidden masks (missing entries read empty / 0).
    void SetGridData(const std::vector<std::string>& cells, const std::vector<int32_t>& rotations,
                     const std::vector<int32_t>& hiddenMasks);
    static int32_t NormalizeRotation(int32_t rotation) { return rotation & 3; }
    // The index of the cell at the same position within the top-left pattern block.
    int32_t ResolveIndex(int32_t index) const;

    std::string GetCellId(int32_t index);
    int32_t GetRotation(int32_t index);
    int32_t GetSubtileHiddenBitmask(int32_t index);
    std::string GetRawCellId(int32_t index);
    int32_t GetRawRotation(int32_t index);
    int32_t GetRawSubtileHiddenBitmask(int32_t index);
    std::string GetCellIdInternal(int32_t index) const;
    int32_t GetRotationInternal(int32_t index) const;
    int32_t GetSubtileHiddenBitmaskInternal(int32_t index) const;
    int32_t GetEffectiveRepeatWidth() const;
    int32_t GetEffectiveRepeatHeight() const;

private:
    void ClampSizes();
};

} // namespace spectrel::data
