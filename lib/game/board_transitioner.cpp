/*
 * Grows or shrinks sets of tiles in staggered waves. The In and Out methods choose the end scale
 * and hand over to one of two coroutines: one sweeps through the tiles type by type, the other
 * runs across all of them in bursts. Both first undo the sequence still held in currentSequence,
 * then store their own there and wait for it, so one transition replaces another.
 */
#include "lib/game/board_transitioner.h"

#include <algorithm>

#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "lib/game/board_tile.h"

namespace spectrel::game {

using engine::Sequence;
using engine::Tween;

namespace {

// Stable order by key, largest first.
void SortByKeyDescending(std::vector<BoardTile*>& tiles, engine::Vector2 d)
{
    auto key = [d](const BoardTile* t) { return d.x * t->CurrentPositionOnBoard.x + d.y * t->CurrentPositionOnBoard.y; };
    // The key is the projection on d, so (1, 0) starts with the rightmost tile and (0, 1) with the
    // topmost. Equal keys keep their incoming order.
    std::stable_sort(tiles.begin(), tiles.end(), [&](const BoardTile* a, const BoardTile* b) { return key(a) > key(b); });
}

} // namespace

engine::Routine BoardTransitioner::TransitionTiles(std::vector<BoardTile*> tiles, float endScale, engine::Ease easing,
                                                   float timeStretch)
{
    float s = timeStretch * TimeStretch;
    // This runs before the empty check, so even an empty list stops the previous transition.
    KillAllTweens();
    std::erase(tiles, nullptr);
    if (tiles.empty()) co_return;

    std::vector<std::vector<BoardTile*>> groups;
    std::vector<std::string> types;
    for (BoardTile* tile : tiles) {
        // Groups keep the order in which their types first appear, and each is created with a tile
        // in it, so the divisions by size below never meet zero.
        auto it = std::find(types.begin(), types.end(), tile->TileType);
        if (it == types.end()) {
            types.push_back(tile->TileType);
            groups.push_back({tile});
        } else {
            groups[it - types.begin()].push_back(tile);
        }
    }

    Sequence sequence = Sequence::Create().SetTarget(this);
    float groupCount = float(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<BoardTile*>& group = groups[g];
        if (!GroupSweepDirections.empty())
            SortByKeyDescending(group, GroupSweepDirections[g % GroupSweepDirections.size()]);
        // Both delays are shared out, so more groups or tiles start closer together instead of
        // lengthening the wave. If DelayBetweenGroups were 1 with s = 1, four groups would start
        // at 0, 0.25, 0.5 and 0.75.
        float groupStart = float(g) * (DelayBetweenGroups * s / groupCount);
        float tileGap = TotalDurationForTileGroup * s / float(group.size());
        for (size_t j = 0; j < group.size(); ++j)
            sequence.Insert(groupStart + float(j) * tileGap,
                            Tween::Scale(group[j]->node(), endScale, TileTransitionTime * s).SetEase(easing));
    }
    // Stored before the wait so that KillAllTweens can reach the sequence while it plays.
    currentSequence = sequence;
    co_await sequence;
}

engine::Routine BoardTransitioner::TransitionTilesBursts(std::vector<BoardTile*> tiles, float endScale,
                                                         engine::Ease easing, float timeStretch)
{
    float s = timeStretch * TimeStretch;
    KillAllTweens();
    std::erase(tiles, nullptr);
    if (tiles.empty()) co_return;
    SortByKeyDescending(tiles, {1, 1});

    Sequence sequence = Sequence::Create().SetTarget(this);
    float t = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        sequence.Insert(t * s, Tween::Scale(tiles[i]->node(), endScale, 0.3f * s).SetEase(engine::Ease::InSine));
        // t counts unstretched seconds and is scaled on insertion. The first five tiles start at
        // 0, 0.005, 0.01, 0.015 and 0.02, and the sixth at 0.07.
        t += (i + 1) % 5 == 0 ? 0.05f : 0.005f; // bursts of five
    }
    currentSequence = sequence;
    co_await sequence;
}

engine::Routine BoardTransitioner::TransitionTilesIn(std::vector<BoardTile*> tiles, float timeStretch)
{
    // Tiles grow from whatever scale they have, so call ShrinkTiles first if they should appear
    // from nothing.
    return TransitionTiles(std::move(tiles), BoardTile::DefaultScale, TransitionInEase, timeStretch);
}

engine::Routine BoardTransitioner::TransitionTilesOut(std::vector<BoardTile*> tiles, float timeStretch)
{
    return TransitionTiles(std::move(tiles), 0, TransitionOutEase, timeStretch);
}

engine::Routine BoardTransitioner::TransitionTilesInBursts(std::vector<BoardTile*> tiles, float timeStretch)
{
    return TransitionTilesBursts(std::move(tiles), BoardTile::DefaultScale, TransitionInEase, timeStretch);
}

engine::Routine BoardTransitioner::TransitionTilesOutBursts(std::vector<BoardTile*> tiles, float timeStretch)
{
    return TransitionTilesBursts(std::move(tiles), 0, TransitionOutEase, timeStretch);
}

void BoardTransitioner::ShrinkTiles(const std::vector<BoardTile*>& tiles)
{
    for (BoardTile* tile : tiles)
        if (tile) tile->node()->SetLocalScale(engine::Vector3::zero());
}

void BoardTransitioner::KillAllTweens()
{
    if (!currentSequence) return;
    // Rewinding returns the tiles to their scales from before the transition, so the next one does
    // not start from a half-finished size.
    currentSequence->Rewind();
    currentSequence->Kill();
    currentSequence.reset();
}

} // namespace spectrel::game
