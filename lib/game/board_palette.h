#pragma once
// A board's corner colours and colour rectangle; samples the gradient and recolours the tiles.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "lib/data/palette.h"
#include "lib/game/col_space.h"

namespace spectrel::game {

class Board;
class BoardTile;

class BoardPalette : public engine::Component {
public:
    using ColSpace = spectrel::game::ColSpace;

    engine::Rect ColorRect; // relative to the board's world position; a zero side samples the middle
    engine::Color Color1{0.93f, 0.36f, 0.42f, 1}; // top-left
    engine::Color Color2{0.98f, 0.80f, 0.36f, 1}; // top-right
    engine::Color Color3{0.24f, 0.42f, 0.78f, 1}; // bottom-left
    engine::Color Color4{0.36f, 0.80f, 0.67f, 1}; // bottom-right
    float MinAppliedColorDistance = 0; // smallest OKLab distance between two visible tiles after a recolour
    float WarmCool = 0;                // grade: towards warm (+) or cool (-)
    float ChromaScale = 1;             // grade: colourfulness multiplier

    // The board above this component (cached).
    game::Board* Board();
    // A copy of the four colours.
    data::Palette Palette() const;
    // Copies the colours in and recolours every tile.
    void SetPalette(const data::Palette& palette);

    // The gradient at a world position (extrapolated outside the rectangle).
    engine::Color GetColorAt(engine::Vector3 pos, ColSpace mode);
    void UpdateColor(BoardTile* tile);
    void UpdateColors();
    // The same over a list known to be the board's active tiles in order (hidden ones are skipped).
    void UpdateColors(const std::vector<BoardTile*>& tiles);
    // The game settings' BoardColorMode, or RGB without settings.
    static ColSpace GetConfiguredColorMode();
    // Spreads the rectangle over the visible tiles' pivots, then recolours.
    void AutoSetColorRect();
    // Turns the four corner hues; the tiles show it at the next recolour.
    void RotateHues(float angle);
    // dir 1: one corner clockwise; anything else: anticlockwise. Then recolours.
    void RotateCorners(int dir);

    std::unique_ptr<engine::Component> Clone() const override;

private:
    engine::Color ColorAt(engine::Vector3 pos, engine::Vector3 boardPosition, ColSpace mode) const;
    void UpdateColor(BoardTile* tile, engine::Vector3 boardPosition, ColSpace mode);

    game::Board* board = nullptr;
};

} // namespace spectrel::game
