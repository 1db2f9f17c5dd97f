#pragma once
// The live puzzle: the tiles under a tile container, their bookkeeping by type, starting states,
// swaps, hints, pins, painting, bounds and fitting the board on screen.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ordered_map.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/tween/ease.h"
#include "lib/data/tutorial_def.h"
#include "lib/game/board_position_and_scale.h"
#include "lib/game/level_state.h"

namespace engine {
class Node;
class RectTransform;
} // namespace engine

namespace spectrel::game {

class BoardTile;
class BoardPalette;

class Board : public engine::Component {
public:
    using BoardPositionAndScale = game::BoardPositionAndScale;
    using TilesByType = engine::OrderedMap<std::string, std::vector<BoardTile*>>;

    engine::Node* ParentContainer = nullptr; // the board moves and scales on screen only through this
    engine::Node* TileContainer = nullptr;   // every tile as a direct child, in definition order
    float lockedIndicatorWidthAsFractionOfBoard = 1.0f / 700.0f;
    engine::Bounds Bounds;                   // visible tiles, in construction space
    float VoronoiNoise = 0;                  // written back when the board is exported
    int32_t PerfectScore = -1;

    // Active tiles under the tile container, locked ones included, in hierarchy order (cached).
    const std::vector<BoardTile*>& BoardTiles();
    // Fills the tile caches with the tiles a builder has just put under the tile container, every one
    // active and in order, so the tree is not searched for them.
    void SetBuiltTiles(std::vector<BoardTile*> tiles);
    void RecalculateBoardTiles();
    // The unlocked ones among them; hidden tiles stay in (cached).
    const std::vector<BoardTile*>& ActiveBoardTiles();
    game::BoardPalette* BoardPalette();
    // Movable tiles by type, types in first-seen order (cached).
    const TilesByType& BoardTilesByType();
    engine::Node* cachedTransform() const { return node(); }

    // Numbers each type's tiles 0, 1, ... and names them Type_k.
    void InitTiles();
    // Moves both tiles into each other's place, animated. The level state is the caller's.
    void SwapTiles(BoardTile* primaryTile, BoardTile* secondaryTile);
    // Whether `tile` must take targetRot when it moves: false when the rotations match up to its symmetry.
    static bool ShouldSwapRotation(const BoardTile* tile, engine::Quaternion currentRot, engine::Quaternion targetRot);
    // Places every movable tile as the state says, at once.
    void ApplyLevelState(const session::LevelState& levelState);
    // Every type in one cycle through all of its tiles, so no tile starts home.
    session::LevelState CreateShuffledState();
    session::LevelState CreateTutorialState(const data::TutorialDef& tutorialDef);
    session::LevelState CreateSolvedState();
    void EnableBoardTileColliders(bool enabled);
    void PaintSecret(bool isSecret);
    void SetOutlineWidthInWorldUnits(float w);
    void CreatePins(const engine::Node* PinPrefab);
    void ShowPins(bool vis, float fadeDuration);
    // Fits into the world rectangle spanned by the rectangle's corners.
    BoardPositionAndScale FitInsideRect(engine::RectTransform* targetRectTransform, bool doApply);
    BoardPositionAndScale FitInsideRect(engine::Rect worldTargetRect, bool doApply);
    void SetPositionAndScale(BoardPositionAndScale p);
    engine::Routine TweenToPositionAndScale(BoardPositionAndScale target, float duration, engine::Ease easing);
    void CancelTileAnimations();
    void UpdateBounds();
    engine::Bounds CalculateBounds(bool ignoreHidden);
    // The same box over the given tiles.
    static engine::Bounds CalculateBounds(const std::vector<BoardTile*>& tiles, bool ignoreHidden);
    engine::Bounds GetWorldBounds() const;
    // The misplaced tile farthest from the centre, and the tile that belongs where it is; none when solved.
    void GetTileForHint(BoardTile*& tileToTouch, BoardTile*& tileToSwap);
    // Destroys every tile at once and empties the tile caches.
    void Clear();

private:
    std::vector<BoardTile*> boardTiles;
    bool boardTilesCached = false;
    std::vector<BoardTile*> activeBoardTiles;
    bool activeBoardTilesCached = false;
    game::BoardPalette* boardPalette = nullptr;
    TilesByType boardTilesByType;
    bool boardTilesByTypeCached = false;
};

} // namespace spectrel::game
