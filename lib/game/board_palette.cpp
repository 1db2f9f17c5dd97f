/*
 * Spreads four corner colours as a gradient over a rectangle placed relative to the board, and
 * paints visible tiles with the colour found at their solved places. SetPalette, AutoSetColorRect
 * and RotateCorners change the inputs and end in UpdateColors, which reads the board position and
 * colour mode once, samples ColorAt for each tile and records how close the two nearest colours
 * came. GetColorAt samples the same gradient without painting. Board() looks up and keeps the
 * board above, and without one the passes over the tiles do nothing.
 */
#include "lib/game/board_palette.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/node.h"
#include "lib/game/board.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/color_utils.h"
#include "lib/settings/game_config.h"

namespace spectrel::game {

using engine::Color;
using engine::Vector3;
using utils::ColorUtils;

namespace {

// Visible tiles under the board's tile container whose own objects are active.
std::vector<BoardTile*> VisibleTiles(game::Board* board)
{
    std::vector<BoardTile*> out;
    if (!board || !board->TileContainer) return out;
    for (BoardTile* tile : board->TileContainer->GetComponentsInChildren<BoardTile>(true)) {
        // A tile counts only if each node from it up to, but not including, the container is
        // active; the container's own state is not tested.
        bool active = true;
        for (engine::Node* n = tile->node(); n && n != board->TileContainer; n = n->parent())
            if (!n->activeSelf()) active = false;
        if (active && !tile->IsHidden()) out.push_back(tile);
    }
    return out;
}

// Smallest pairwise distance; points sorted by L so most pairs are never compared.
float MinDistance(std::vector<ColorUtils::OKLabColor> labs)
{
    // Fewer than two colours form no pair, so the result is 0 and not infinity. Two equal colours
    // give 0 as well.
    if (labs.size() < 2) return 0;
    std::sort(labs.begin(), labs.end(), [](const auto& a, const auto& b) { return a.L < b.L; });
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < labs.size(); ++i)
        for (size_t j = i + 1; j < labs.size(); ++j) {
            float dl = labs[j].L - labs[i].L;
            // The lightness gap is a lower bound on the distance and never shrinks as j grows, so
            // no later partner of i can win. With L values 0.2, 0.5 and 0.9 and equal A and B, the
            // first pair sets best to 0.3 and the next gap, 0.7, ends the inner loop.
            if (dl >= best) break;
            float da = labs[j].A - labs[i].A, db = labs[j].B - labs[i].B;
            best = std::min(best, std::sqrt(dl * dl + da * da + db * db));
        }
    return best;
}

// A rectangle side of zero (one row or column of tiles) samples the middle of the gradient.
float Fraction(float offset, float size) { return size != 0 && std::isfinite(size) ? offset / size : 0.5f; }

} // namespace

std::unique_ptr<engine::Component> BoardPalette::Clone() const
{
    // The cached board is left out, so the copy looks up the board above itself on first use.
    auto copy = std::make_unique<BoardPalette>();
    copy->ColorRect = ColorRect;
    copy->Color1 = Color1;
    copy->Color2 = Color2;
    copy->Color3 = Color3;
    copy->Color4 = Color4;
    copy->WarmCool = WarmCool;
    copy->ChromaScale = ChromaScale;
    return copy;
}

game::Board* BoardPalette::Board()
{
    if (!board) board = node()->GetComponentInParent<game::Board>();
    return board;
}

data::Palette BoardPalette::Palette() const { return data::Palette{Color1, Color2, Color3, Color4}; }

void BoardPalette::SetPalette(const data::Palette& palette)
{
    Color1 = palette.Color1;
    Color2 = palette.Color2;
    Color3 = palette.Color3;
    Color4 = palette.Color4;
    UpdateColors();
}

Color BoardPalette::GetColorAt(Vector3 pos, ColSpace mode)
{
    return ColorAt(pos, Board() ? Board()->node()->position() : Vector3::zero(), mode);
}

Color BoardPalette::ColorAt(Vector3 pos, Vector3 b, ColSpace mode) const
{
    // u runs from left to right and v from top to bottom. With the board at x 10, ColorRect.x -2
    // and width 4, the left edge is at 8, so x 9 gives u = 0.25.
    float u = Fraction(pos.x - (b.x + ColorRect.x), ColorRect.width);
    float v = Fraction((b.y + ColorRect.y + ColorRect.height) - pos.y, ColorRect.height);
    engine::Vector2 uv{u, v};
    switch (mode) {
    case ColSpace::RGB:
        return ColorUtils::GradeInOKLab(ColorUtils::BiLerpRGB(uv, Color1, Color2, Color3, Color4), WarmCool,
                                        ChromaScale);
    case ColSpace::HSV:
        return ColorUtils::GradeInOKLab(ColorUtils::BiLerpHSV(uv, Color1, Color2, Color3, Color4), WarmCool,
                                        ChromaScale);
    default: {
        ColorUtils::OKLabColor k1 = ColorUtils::SRGBToOKLab(Color1), k2 = ColorUtils::SRGBToOKLab(Color2);
        ColorUtils::OKLabColor k3 = ColorUtils::SRGBToOKLab(Color3), k4 = ColorUtils::SRGBToOKLab(Color4);
        // BiLerpValue takes its corners round the square: (0,0), (1,0), (1,1), (0,1).
        ColorUtils::OKLabColor mixed{ColorUtils::BiLerpValue(uv, {k1.L, k2.L, k4.L, k3.L}),
                                     ColorUtils::BiLerpValue(uv, {k1.A, k2.A, k4.A, k3.A}),
                                     ColorUtils::BiLerpValue(uv, {k1.B, k2.B, k4.B, k3.B})};
        // Alpha is mixed on its own, in the same corner order, because the OKLab triple has no
        // place for it.
        float alpha = ColorUtils::BiLerpValue(uv, {Color1.a, Color2.a, Color4.a, Color3.a});
        Color out = ColorUtils::OKLabToSRGB(ColorUtils::GradeOKLab(mixed, WarmCool, ChromaScale));
        out.a = alpha;
        return out;
    }
    }
}

void BoardPalette::UpdateColor(BoardTile* tile)
{
    if (!tile) return;
    UpdateColor(tile, Board() ? Board()->node()->position() : Vector3::zero(), GetConfiguredColorMode());
}

void BoardPalette::UpdateColor(BoardTile* tile, Vector3 boardPosition, ColSpace mode)
{
    // The occupant of the tile's solved place rests at that place, so this is the solved position
    // even on a shuffled board.
    BoardTile* sample = tile;
    // If tile B now holds the solved place of tile A, A is coloured from B's position. When either
    // link is null, the tile's own position is used.
    if (tile->SolvedTileCollider && tile->SolvedTileCollider->CurrentBoardTile)
        sample = tile->SolvedTileCollider->CurrentBoardTile;
    tile->SetColor(ColorAt(sample->node()->position(), boardPosition, mode));
}

void BoardPalette::UpdateColors()
{
    if (!Board()) return;
    UpdateColors(VisibleTiles(Board()));
}

void BoardPalette::UpdateColors(const std::vector<BoardTile*>& tiles)
{
    if (!Board()) return;
    // One board position and colour mode for the whole pass: nothing below moves the board.
    const Vector3 boardPosition = Board()->node()->position();
    const ColSpace mode = GetConfiguredColorMode();
    std::vector<ColorUtils::OKLabColor> labs;
    labs.reserve(tiles.size());
    for (BoardTile* tile : tiles) {
        if (tile->IsHidden()) continue;
        UpdateColor(tile, boardPosition, mode);
        // SetColor has just stored the colour in the tile, so the distance is measured on what was
        // applied.
        labs.push_back(ColorUtils::SRGBToOKLab(tile->Color));
    }
    MinAppliedColorDistance = MinDistance(std::move(labs));
}

BoardPalette::ColSpace BoardPalette::GetConfiguredColorMode()
{
    if (settings::GameConfigManager* manager = settings::GameConfigManager::Instance())
        if (auto gameSettings = manager->GameSettings()) return gameSettings->BoardColorMode;
    return ColSpace::RGB;
}

void BoardPalette::AutoSetColorRect()
{
    std::vector<BoardTile*> tiles = VisibleTiles(Board());
    // With no tiles the old rectangle stays, though the recolour below is still asked for. A
    // non-empty list implies a board, which is why Board() is used unchecked in here.
    if (!tiles.empty()) {
        float inf = std::numeric_limits<float>::infinity();
        float minX = inf, minY = inf, maxX = -inf, maxY = -inf;
        for (BoardTile* tile : tiles) {
            Vector3 p = tile->node()->position();
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        Vector3 b = Board()->node()->position();
        // Kept relative to the board, so the gradient follows when the board moves. Pivots at x 2
        // and 6 with the board at x 3 give a rectangle x of -1 and a width of 4.
        ColorRect = {minX - b.x, minY - b.y, maxX - minX, maxY - minY};
    }
    UpdateColors();
}

void BoardPalette::RotateHues(float angle)
{
    Color1 = ColorUtils::RotateHue(Color1, angle);
    Color2 = ColorUtils::RotateHue(Color2, angle);
    Color3 = ColorUtils::RotateHue(Color3, angle);
    Color4 = ColorUtils::RotateHue(Color4, angle);
}

void BoardPalette::RotateCorners(int dir)
{
    // The old colours are saved first because the assignments overwrite each other's sources. With
    // dir 1 the top-left colour goes to the top-right and the top-right colour to the
    // bottom-right.
    Color c1 = Color1, c2 = Color2, c3 = Color3, c4 = Color4;
    if (dir == 1) {
        Color1 = c3;
        Color2 = c1;
        Color3 = c4;
        Color4 = c2;
    } else {
        Color1 = c2;
        Color2 = c4;
        Color3 = c1;
        Color4 = c3;
    }
    UpdateColors();
}

} // namespace spectrel::game
