/*
 * Runs a board's tiles: it finds and groups them, makes and applies arrangements, swaps tiles, and
 * measures and places the board. Tiles are found once and kept in three caches: the full list, the
 * unlocked list, and a map by type built from the unlocked one. A tile's position in its type's
 * list is its index, which InitTiles stores and level states refer to. The Create methods only
 * return a state; ApplyLevelState moves the tiles. Fitting and pin sizes use the stored Bounds, so
 * these must be current first.
 */
#include "lib/game/board.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/node.h"
#include "engine/tween/sequence.h"
#include "engine/ui/rect_transform.h"
#include "lib/game/board_palette.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_animation.h"
#include "lib/game/board_tile_collider.h"

namespace spectrel::game {

using engine::Node;
using engine::Quaternion;
using engine::Vector3;
using session::LevelState;

namespace {

// Tiles under the container whose own objects are active, so a board hidden by its parent still counts its tiles.
std::vector<BoardTile*> TilesUnder(Node* container, bool activeOnly)
{
    std::vector<BoardTile*> out;
    if (!container) return out;
    for (BoardTile* tile : container->GetComponentsInChildren<BoardTile>(true)) {
        bool active = true;
        // Walks from the tile up to the container but leaves the container out, so neither its own
        // active flag nor that of its parents matters. One inactive node on the way rules the tile
        // out.
        for (Node* n = tile->node(); n && n != container; n = n->parent())
            if (!n->activeSelf()) active = false;
        if (active || !activeOnly) out.push_back(tile);
    }
    return out;
}

} // namespace

const std::vector<BoardTile*>& Board::BoardTiles()
{
    if (!boardTilesCached) {
        boardTiles = TilesUnder(TileContainer, true);
        boardTilesCached = true;
    }
    return boardTiles;
}

// Takes the tiles as given, with no search under the container and no check for inactive nodes.
// The unlocked list is filled before the move empties the argument, and the type map is left to be
// rebuilt on the next request.
void Board::SetBuiltTiles(std::vector<BoardTile*> tiles)
{
    activeBoardTiles.clear();
    for (BoardTile* tile : tiles)
        if (!tile->IsLocked) activeBoardTiles.push_back(tile);
    activeBoardTilesCached = true;
    boardTiles = std::move(tiles);
    boardTilesCached = true;
    boardTilesByType.clear();
    boardTilesByTypeCached = false;
}

void Board::RecalculateBoardTiles()
{
    boardTilesCached = false;
    BoardTiles();
}

// Active here means unlocked as well as switched on; locked tiles appear only in BoardTiles.
const std::vector<BoardTile*>& Board::ActiveBoardTiles()
{
    if (!activeBoardTilesCached) {
        activeBoardTiles.clear();
        for (BoardTile* tile : TilesUnder(TileContainer, true))
            if (!tile->IsLocked) activeBoardTiles.push_back(tile);
        activeBoardTilesCached = true;
    }
    return activeBoardTiles;
}

game::BoardPalette* Board::BoardPalette()
{
    // Only a found palette is kept; while there is none, each call searches again.
    if (!boardPalette) boardPalette = node()->GetComponentInChildren<game::BoardPalette>(true);
    return boardPalette;
}

const Board::TilesByType& Board::BoardTilesByType()
{
    if (!boardTilesByTypeCached) {
        boardTilesByType.clear();
        // Tiles keep the order of the unlocked list within their type. That order decides every
        // index in a level state, so changing it changes what an existing state means.
        for (BoardTile* tile : ActiveBoardTiles()) boardTilesByType[tile->TileType].push_back(tile);
        boardTilesByTypeCached = true;
    }
    return boardTilesByType;
}

// Numbers the unlocked tiles within their type and puts them all in their solved places: three
// tiles of type A become A_0, A_1 and A_2. Locked tiles get no index, yet the last loop gives them
// the default scale too.
void Board::InitTiles()
{
    for (const auto& [type, tiles] : BoardTilesByType())
        for (size_t k = 0; k < tiles.size(); ++k) {
            tiles[k]->SolvedPositionIndex = int32_t(k);
            tiles[k]->CurrentPositionIndex = int32_t(k);
            std::string& name = tiles[k]->node()->name; // rewritten in place: no temporaries per tile
            name.assign(type);
            name += '_';
            name += std::to_string(k);
        }
    for (BoardTile* tile : BoardTiles()) tile->node()->SetLocalScale(Vector3::one() * BoardTile::DefaultScale);
}

// Entry k of a type's list is the place of its k-th tile, so the solved state is 0, 1, 2 and so
// on.
LevelState Board::CreateSolvedState()
{
    LevelState state;
    for (const auto& [type, tiles] : BoardTilesByType()) {
        std::vector<int32_t>& list = state.TileStates[type];
        for (size_t k = 0; k < tiles.size(); ++k) list.push_back(int32_t(k));
    }
    return state;
}

LevelState Board::CreateShuffledState()
{
    LevelState state;
    for (const auto& [type, tiles] : BoardTilesByType()) {
        int n = int(tiles.size());
        std::vector<int32_t> order(n);
        for (int i = 0; i < n; ++i) order[i] = i;
        // Each position swaps with itself or a later one, which gives a random visiting order. For
        // three tiles with order {2, 0, 1} the list becomes {1, 2, 0}: tile 2 goes to place 0,
        // tile 0 to place 1 and tile 1 to place 2. With two or more tiles none starts at home; a
        // lone tile stays solved.
        for (int i = 0; i < n - 1; ++i) std::swap(order[i], order[engine::Random::Range(i, n)]);
        // Tile order[i] goes to the place of order[i + 1], the last to the place of the first: one cycle.
        std::vector<int32_t> list(n, 0);
        for (int i = 0; i < n - 1; ++i) list[order[i]] = order[i + 1];
        if (n > 0) list[order[n - 1]] = order[0];
        state.TileStates[type] = std::move(list);
    }
    return state;
}

// Goes through the board's types, so orderings for types the board lacks are ignored.
LevelState Board::CreateTutorialState(const data::TutorialDef& tutorialDef)
{
    LevelState state;
    for (const auto& [type, tiles] : BoardTilesByType()) {
        std::vector<int32_t>& list = state.TileStates[type];
        const std::string& tileType = type;
        auto it = std::find_if(tutorialDef.TileOrders.begin(), tutorialDef.TileOrders.end(),
                               [&tileType](const data::OrderWrapper& o) { return o.ShapeGroup == tileType; });
        if (it == tutorialDef.TileOrders.end()) {
            // A tutorial that forgets a type starts that type solved rather than leaving it out of the state.
            engine::Log::Warning("Board.CreateTutorialState: tutorial " + tutorialDef.LevelId +
                                 " has no ordering for tile type " + type);
            for (size_t k = 0; k < tiles.size(); ++k) list.push_back(int32_t(k));
            continue;
        }
        // Copied without a check; ApplyLevelState rejects a list that is not a permutation.
        list.insert(list.end(), it->Ordering.begin(), it->Ordering.end());
    }
    return state;
}

// Places each type's k-th tile where tile list[k] belongs when solved. Types that the state names
// but the board lacks are skipped, and types missing from the state keep their arrangement.
void Board::ApplyLevelState(const LevelState& levelState)
{
    const TilesByType& byType = BoardTilesByType();
    for (const auto& [type, list] : levelState.TileStates) {
        auto found = byType.find(type);
        if (found == byType.end()) continue;
        const std::vector<BoardTile*>& tiles = found->second;
        // Anything but a permutation of the type's places would put two tiles in one place.
        std::vector<bool> seen(tiles.size(), false);
        // Equal length, values in range and no repeats together mean that each place is filled
        // exactly once. For three tiles, {1, 1, 2} fails at the second 1.
        bool permutation = list.size() == tiles.size();
        for (int32_t v : list) {
            if (!permutation) break;
            if (v < 0 || size_t(v) >= tiles.size() || seen[v]) permutation = false;
            else seen[v] = true;
        }
        if (!permutation) {
            engine::Log::Warning("Board.ApplyLevelState: the list of tile type " + type +
                                 " is not an arrangement of its tiles; left as it is");
            continue;
        }
        for (size_t k = 0; k < tiles.size(); ++k) {
            BoardTile* t = tiles[k];
            BoardTile* u = tiles[list[k]];
            // Only the solved values of the other tile are read, and these do not change here, so
            // the order of the loop does not matter and no tile sees another's half-updated place.
            t->CurrentPositionIndex = u->SolvedPositionIndex;
            t->CurrentPositionOnBoard = u->SolvedPositionOnBoard;
            t->CurrentRotationOnBoard = u->SolvedRotationOnBoard;
            t->node()->SetLocalPosition(u->SolvedPositionOnBoard);
            t->node()->SetLocalRotation(u->SolvedRotationOnBoard);
            t->LinkCollider(u->SolvedTileCollider);
        }
    }
}

// Tells whether a tile must take on the target rotation when it moves. With a RotationalSymmetry
// of 4 the step is 90 degrees: a difference of 90 needs no turn, one of 45 does. A null tile or a
// symmetry below 2 always takes the new rotation.
bool Board::ShouldSwapRotation(const BoardTile* tile, Quaternion currentRot, Quaternion targetRot)
{
    // A quaternion and its negative are the same rotation, hence the absolute value; the cap at 1
    // keeps rounding from pushing acos out of its domain.
    float d = std::min(std::fabs(Quaternion::Dot(currentRot, targetRot)), 1.0f);
    float a = d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * 57.29578f;
    if (!tile || tile->RotationalSymmetry < 2) return true;
    float s = 360.0f / float(tile->RotationalSymmetry);
    // The remainder is near 0 just above a symmetric turn and near the full step just below one,
    // so both ends are tested: with a step of 90, a difference of 89.6 also counts as a match.
    float m = std::fmod(a, s);
    // Within a degree of a symmetric turn the shape already looks the same.
    return m > 1 && m < s - 1;
}

// Exchanges the places of two tiles at once in the data, then animates them there. A null tile or
// a tile paired with itself changes nothing.
void Board::SwapTiles(BoardTile* primaryTile, BoardTile* secondaryTile)
{
    if (!primaryTile || !secondaryTile || primaryTile == secondaryTile) return;
    Vector3 secondaryOldPos = secondaryTile->CurrentPositionOnBoard;
    secondaryTile->CurrentPositionOnBoard = primaryTile->CurrentPositionOnBoard;
    primaryTile->CurrentPositionOnBoard = secondaryOldPos;

    Quaternion primaryRot = primaryTile->CurrentRotationOnBoard;
    Quaternion secondaryRot = secondaryTile->CurrentRotationOnBoard;
    // Both answers are worked out from the old rotations before either tile is written. They can
    // differ, as each depends on that tile's own symmetry.
    bool r1 = ShouldSwapRotation(primaryTile, primaryRot, secondaryRot);
    bool r2 = ShouldSwapRotation(secondaryTile, secondaryRot, primaryRot);
    if (r2) secondaryTile->CurrentRotationOnBoard = primaryRot;
    if (r1) primaryTile->CurrentRotationOnBoard = secondaryRot;

    // Both colliders stay off until the sequence completes, so neither tile can be hit through its
    // collider while it is moving.
    primaryTile->SetColliderEnabled(false);
    secondaryTile->SetColliderEnabled(false);
    // Both links are read before the first LinkCollider call, so the second call still receives
    // the primary tile's old collider.
    BoardTileCollider* primaryCollider = primaryTile->TileCollider;
    BoardTileCollider* secondaryCollider = secondaryTile->TileCollider;
    primaryTile->LinkCollider(secondaryCollider);
    secondaryTile->LinkCollider(primaryCollider);

    engine::Sequence sequence = engine::Sequence::Create();
    if (primaryTile->Animation)
        sequence.Insert(0, primaryTile->Animation->TweenTo(primaryTile->CurrentPositionOnBoard,
                                                           primaryTile->CurrentRotationOnBoard, nullptr));
    if (secondaryTile->Animation) {
        // The secondary tile passes behind the board plane, under the one the player moved.
        Vector3 from{secondaryOldPos.x, secondaryOldPos.y, 5};
        sequence.Insert(0, secondaryTile->Animation->TweenTo(from, secondaryTile->CurrentPositionOnBoard, secondaryRot,
                                                             secondaryTile->CurrentRotationOnBoard, nullptr));
    }
    // The tiles may be destroyed while the sequence runs, for example by Clear. The callback holds
    // raw pointers, so it checks each tile's lifetime before touching it.
    std::weak_ptr<void> primaryAlive = primaryTile->Lifetime(), secondaryAlive = secondaryTile->Lifetime();
    sequence.OnComplete([primaryTile, secondaryTile, primaryAlive, secondaryAlive] {
        if (!primaryAlive.expired()) primaryTile->SetColliderEnabled(true);
        if (!secondaryAlive.expired()) secondaryTile->SetColliderEnabled(true);
    });
    sequence.Play();
}

void Board::EnableBoardTileColliders(bool enabled)
{
    for (BoardTile* tile : BoardTiles()) tile->SetColliderEnabled(enabled);
}

void Board::PaintSecret(bool isSecret)
{
    for (BoardTile* tile : ActiveBoardTiles()) tile->Paint(isSecret);
}

void Board::SetOutlineWidthInWorldUnits(float w)
{
    for (BoardTile* tile : BoardTiles())
        if (tile->LineRenderer) tile->LineRenderer->SetWidth(w);
}

void Board::CreatePins(const Node* PinPrefab)
{
    // Twice the extent is the board's full width, so pins keep the same proportion on small and
    // large boards.
    float scale = 2 * Bounds.extents.x * lockedIndicatorWidthAsFractionOfBoard;
    for (BoardTile* tile : BoardTiles())
        if (tile->IsLocked) tile->CreatePin(PinPrefab, scale);
}

void Board::ShowPins(bool vis, float fadeDuration)
{
    for (BoardTile* tile : BoardTiles())
        if (tile->IsLocked) tile->ShowPin(vis, fadeDuration);
}

Board::BoardPositionAndScale Board::FitInsideRect(engine::RectTransform* targetRectTransform, bool doApply)
{
    if (!targetRectTransform) return {};
    return FitInsideRect(targetRectTransform->worldRect(), doApply);
}

// Finds the largest even scale at which the board fits the rectangle, and centres it there. A
// board with extents 2 by 1 measures 4 by 2; in a rectangle of 8 by 6 the ratios are 2 and 3, so
// the scale is 2. Without doApply nothing moves.
Board::BoardPositionAndScale Board::FitInsideRect(engine::Rect worldTargetRect, bool doApply)
{
    float ex = Bounds.extents.x, ey = Bounds.extents.y;
    // An axis without extent gives infinity, which leaves the choice to the other axis.
    float sx = ex > 0 ? worldTargetRect.width / (2 * ex) : INFINITY;
    float sy = ey > 0 ? worldTargetRect.height / (2 * ey) : INFINITY;
    float scale = std::min(sx, sy);
    if (!std::isfinite(scale)) scale = 1; // a board without extent keeps its size
    BoardPositionAndScale result{
        {worldTargetRect.x + worldTargetRect.width / 2, worldTargetRect.y + worldTargetRect.height / 2, 0}, scale};
    if (doApply) SetPositionAndScale(result);
    return result;
}

void Board::SetPositionAndScale(BoardPositionAndScale p)
{
    if (!ParentContainer) return;
    ParentContainer->SetPosition(p.Position);
    ParentContainer->SetLocalScale({p.Scale, p.Scale, 1});
}

engine::Routine Board::TweenToPositionAndScale(BoardPositionAndScale target, float duration, engine::Ease easing)
{
    // The tweens capture this local pointer, not the board itself.
    Node* container = ParentContainer;
    if (!container) co_return;
    // Each axis has its own tween, since x and y may start from different scales. Each setter
    // reads the current scale again and replaces just its own component, so the two do not undo
    // each other and z is kept.
    engine::Sequence sequence =
        engine::Sequence::Create()
            .Insert(0, engine::Tween::Float([container] { return container->localScale().x; },
                                            [container](float v) {
                                                Vector3 s = container->localScale();
                                                container->SetLocalScale({v, s.y, s.z});
                                            },
                                            target.Scale, duration)
                           .SetTarget(container))
            .Insert(0, engine::Tween::Float([container] { return container->localScale().y; },
                                            [container](float v) {
                                                Vector3 s = container->localScale();
                                                container->SetLocalScale({s.x, v, s.z});
                                            },
                                            target.Scale, duration)
                           .SetTarget(container))
            .Insert(0, engine::Tween::Move(container, target.Position, duration))
            .SetEase(easing)
            .SetTarget(container);
    co_await sequence;
}

void Board::CancelTileAnimations()
{
    for (BoardTile* tile : ActiveBoardTiles())
        if (tile->Animation) tile->Animation->CancelAnimations();
}

void Board::UpdateBounds() { Bounds = CalculateBounds(true); }

// Asks for inactive tiles as well, so ignoreHidden alone decides what is left out.
engine::Bounds Board::CalculateBounds(bool ignoreHidden) { return CalculateBounds(TilesUnder(TileContainer, false), ignoreHidden); }

// Joins the collider boxes of the tiles. Tiles without a collider are passed over, and if none has
// one the result is a default box.
engine::Bounds Board::CalculateBounds(const std::vector<BoardTile*>& tiles, bool ignoreHidden)
{
    engine::Bounds box;
    for (BoardTile* tile : tiles) {
        if (ignoreHidden && tile->IsHidden()) continue;
        // The collider is the tile's child until construction moves it to the board's collider container.
        engine::PolygonCollider2D* collider = tile->node()->GetComponentInChildren<engine::PolygonCollider2D>(true);
        if (!collider && tile->SolvedTileCollider) collider = tile->SolvedTileCollider->Collider;
        if (!collider) continue;
        engine::Bounds b = collider->PathBounds();
        // Zero extents mean that no box has been taken yet. The first one replaces the default
        // instead of joining it, or the result would also cover the default centre.
        if (box.extents == Vector3::zero())
            box = b;
        else
            box.Encapsulate(b);
    }
    return box;
}

engine::Bounds Board::GetWorldBounds() const
{
    engine::Bounds b = Bounds;
    b.center = Bounds.center + node()->position();
    return b;
}

// Chooses the unsolved tile farthest from the board's centre, then the tile that belongs in the
// place it occupies; swapping them brings the second one home. Both results stay null when every
// unlocked tile is solved.
void Board::GetTileForHint(BoardTile*& tileToTouch, BoardTile*& tileToSwap)
{
    tileToTouch = nullptr;
    tileToSwap = nullptr;
    engine::Vector2 centre = Bounds.center.xy();
    float best = 0;
    for (BoardTile* tile : ActiveBoardTiles()) {
        if (tile->IsSolved()) continue;
        float d = engine::Vector2::Distance(tile->CurrentPositionOnBoard.xy(), centre);
        if (d > best) { // strictly farther: ties keep the earlier tile
            best = d;
            tileToSwap = tile;
        }
    }
    if (!tileToSwap) return;
    auto found = BoardTilesByType().find(tileToSwap->TileType);
    if (found == BoardTilesByType().end()) return;
    // Indices count within a type, so the search must stay among tiles of the same type.
    for (BoardTile* tile : found->second)
        if (tile->SolvedPositionIndex == tileToSwap->CurrentPositionIndex) {
            tileToTouch = tile;
            break;
        }
}

void Board::Clear()
{
    // Relies on immediate destruction: each pass must lower the child count, and a deferred
    // destroy would make this loop endless.
    if (TileContainer)
        while (TileContainer->childCount() > 0) Node::DestroyImmediate(TileContainer->GetChild(0));
    boardTiles.clear();
    // Clearing the flags as well as the lists makes the next request search the container again
    // instead of returning an empty list.
    boardTilesCached = false;
    activeBoardTiles.clear();
    activeBoardTilesCached = false;
    // The type map would otherwise keep pointers to the destroyed tiles.
    boardTilesByType.clear();
    boardTilesByTypeCached = false;
}

} // namespace spectrel::game
