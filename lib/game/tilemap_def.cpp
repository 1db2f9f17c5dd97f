/*
 * Stores a tile grid compactly and answers what stands in a cell once the repeat pattern is
 * applied. Cells hold indices into a list of distinct ids, with rotation and hidden mask in
 * parallel arrays that share the same linear index. The public getters first bring sizes and
 * arrays into line, then either fold the index into the pattern block or, in the raw variants,
 * read the cell as stored.
 */
#include "lib/game/tilemap_def.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "lib/utils/blank_text.h"

namespace spectrel::data {

namespace {

using utils::IsBlank;

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

} // namespace

TilemapDef::TilemapDef()
{
    EnsureCompactArrays(CellCount());
}

// The maxima are raised to at least 1 first, because the used sizes are then limited by them.
void TilemapDef::ClampSizes()
{
    MaxWidth = std::max(MaxWidth, 1);
    MaxHeight = std::max(MaxHeight, 1);
    Width = Width > 0 ? std::min(Width, MaxWidth) : 1;
    Height = Height > 0 ? std::min(Height, MaxHeight) : 1;
}

// Needs clamped sizes, since the pattern may not exceed the used area. Rows mode pins the pattern
// to the full width, so only rows repeat; Cols does the reverse. In Rect mode a size of 0 means no
// repeat along that axis.
void TilemapDef::NormalizeRepeatSettings()
{
    RepeatWidth = std::clamp(RepeatWidth, 0, std::max(Width, 0));
    RepeatHeight = std::clamp(RepeatHeight, 0, std::max(Height, 0));
    switch (RepeatMode) {
    case TilemapRepeatMode::Cols: RepeatHeight = Height; break;
    case TilemapRepeatMode::Rows: RepeatWidth = Width; break;
    case TilemapRepeatMode::Off: RepeatWidth = RepeatHeight = 0; break;
    case TilemapRepeatMode::Rect: break;
    }
}

void TilemapDef::EnsureCapacity()
{
    ClampSizes();
    NormalizeRepeatSettings();
    EnsureCompactArrays(CellCount());
}

void TilemapDef::EnsureCompactArrays(int32_t count)
{
    const size_t n = size_t(std::max(count, 0));
    if (TileIndices.size() != n) TileIndices.resize(n, -1);
    if (RotationSteps.size() != n) RotationSteps.resize(n, 0);
    if (SubtileHiddenBitmasks.size() != n) SubtileHiddenBitmasks.resize(n, 0);
}

// Uses the sizes already set on the definition, so set those first; the inputs are read with
// MaxWidth as the row stride. Cells "A", "B", " A" give the ids {A, B} and the indices 0, 1, 0.
void TilemapDef::SetGridData(const std::vector<std::string>& cells, const std::vector<int32_t>& rotations,
                             const std::vector<int32_t>& hiddenMasks)
{
    ClampSizes();
    NormalizeRepeatSettings();
    const size_t n = size_t(CellCount());
    TileIndices.assign(n, -1);
    RotationSteps.assign(n, 0);
    SubtileHiddenBitmasks.assign(n, 0);
    std::vector<std::string> ids;
    std::unordered_map<std::string, int32_t> indexOf; // exact, case-sensitive
    for (size_t i = 0; i < n; ++i) {
        // Stored before the empty test, so an empty cell keeps its mask while its rotation stays
        // 0.
        SubtileHiddenBitmasks[i] = i < hiddenMasks.size() ? hiddenMasks[i] : 0;
        const std::string cell = i < cells.size() ? cells[i] : std::string();
        if (IsBlank(cell) || cell == "?" || cell == "-1") continue;
        const std::string id = Trim(cell);
        auto found = indexOf.find(id);
        if (found == indexOf.end()) {
            found = indexOf.emplace(id, int32_t(ids.size())).first;
            ids.push_back(id);
        }
        TileIndices[i] = found->second;
        RotationSteps[i] = uint8_t(NormalizeRotation(i < rotations.size() ? rotations[i] : 0));
    }
    UsedTileIds = std::move(ids);
}

int32_t TilemapDef::GetEffectiveRepeatWidth() const
{
    switch (RepeatMode) {
    case TilemapRepeatMode::Off: return 0;
    case TilemapRepeatMode::Rows: return Width;
    default: return RepeatWidth;
    }
}

int32_t TilemapDef::GetEffectiveRepeatHeight() const
{
    switch (RepeatMode) {
    case TilemapRepeatMode::Off: return 0;
    case TilemapRepeatMode::Cols: return Height;
    default: return RepeatHeight;
    }
}

// Example: with MaxWidth 16 and a 2 by 3 Rect pattern, index 53 is cell (5, 3), which folds to (1,
// 0) and so to index 1. An index outside the grid comes back unchanged, and the internal getters
// then answer empty or 0.
int32_t TilemapDef::ResolveIndex(int32_t index) const
{
    if (index < 0 || index >= CellCount() || MaxWidth <= 0) return index;
    int32_t x = index % MaxWidth, y = index / MaxWidth;
    if (RepeatMode != TilemapRepeatMode::Off) {
        const int32_t rw = GetEffectiveRepeatWidth(), rh = GetEffectiveRepeatHeight();
        if (rw > 0) x %= rw;
        if (rh > 0) y %= rh;
    }
    return x + MaxWidth * y;
}

std::string TilemapDef::GetCellIdInternal(int32_t index) const
{
    if (index < 0 || index >= CellCount() || size_t(index) >= TileIndices.size()) return {};
    const int32_t id = TileIndices[size_t(index)];
    // Both bounds are tested, as -1 marks an empty cell and the public id list may be shorter than
    // the indices expect.
    if (id >= 0 && size_t(id) < UsedTileIds.size()) return UsedTileIds[size_t(id)];
    return {};
}

int32_t TilemapDef::GetRotationInternal(int32_t index) const
{
    if (index < 0 || index >= CellCount() || size_t(index) >= RotationSteps.size()) return 0;
    return RotationSteps[size_t(index)];
}

int32_t TilemapDef::GetSubtileHiddenBitmaskInternal(int32_t index) const
{
    if (index < 0 || index >= CellCount() || size_t(index) >= SubtileHiddenBitmasks.size()) return 0;
    return SubtileHiddenBitmasks[size_t(index)];
}

// Not const, because EnsureCapacity may correct sizes and resize arrays after the public fields
// were edited.
std::string TilemapDef::GetCellId(int32_t index)
{
    EnsureCapacity();
    return GetCellIdInternal(ResolveIndex(index));
}

int32_t TilemapDef::GetRotation(int32_t index)
{
    EnsureCapacity();
    return GetRotationInternal(ResolveIndex(index));
}

int32_t TilemapDef::GetSubtileHiddenBitmask(int32_t index)
{
    EnsureCapacity();
    return GetSubtileHiddenBitmaskInternal(ResolveIndex(index));
}

// Skips ResolveIndex, so a cell outside the pattern block shows its own stored id and not the
// repeated one.
std::string TilemapDef::GetRawCellId(int32_t index)
{
    EnsureCapacity();
    return GetCellIdInternal(index);
}

int32_t TilemapDef::GetRawRotation(int32_t index)
{
    EnsureCapacity();
    return GetRotationInternal(index);
}

int32_t TilemapDef::GetRawSubtileHiddenBitmask(int32_t index)
{
    EnsureCapacity();
    return GetSubtileHiddenBitmaskInternal(index);
}

} // namespace spectrel::data
