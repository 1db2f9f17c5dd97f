#pragma once
// Makes a whole board appear or disappear: every tile scales up from nothing or down to nothing
// in a wave, one sweep direction per tile type, the types starting one after another.
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/tween/ease.h"
#include "engine/tween/sequence.h"

namespace spectrel::game {

class BoardTile;

class BoardTransitioner : public engine::Component {
public:
    float TotalDurationForTileGroup = 1; // spread of the tiles' start times within one group
    engine::Ease TransitionOutEase = engine::Ease::OutQuart;
    engine::Ease TransitionInEase = engine::Ease::OutQuart;
    std::vector<engine::Vector2> GroupSweepDirections{{-1, 1}, {1, -1}}; // per group, used cyclically

    // Routines: each ends once every tween of its transition has completed.
    engine::Routine TransitionTiles(std::vector<BoardTile*> tiles, float endScale, engine::Ease easing,
                                    float timeStretch);
    // Bursts of five along the diagonal; the easing argument is not used.
    engine::Routine TransitionTilesBursts(std::vector<BoardTile*> tiles, float endScale, engine::Ease easing,
                                          float timeStretch);
    engine::Routine TransitionTilesIn(std::vector<BoardTile*> tiles, float timeStretch);
    engine::Routine TransitionTilesOut(std::vector<BoardTile*> tiles, float timeStretch);
    engine::Routine TransitionTilesInBursts(std::vector<BoardTile*> tiles, float timeStretch);
    engine::Routine TransitionTilesOutBursts(std::vector<BoardTile*> tiles, float timeStretch);
    // Scale 0 at once, ready for a fly-in.
    static void ShrinkTiles(const std::vector<BoardTile*>& tiles);
    // Rewinds the running transition (tiles back to the scales it started from) and stops it.
    void KillAllTweens();

    // The running transition, if any.
    const std::optional<engine::Sequence>& CurrentSequence() const { return currentSequence; }

protected:
    // No rewind here: the tiles may be going away in the same breath.
    void OnDestroy() override
    {
        if (currentSequence) currentSequence->Kill();
        currentSequence.reset();
    }

private:
    float TimeStretch = 1;
    [[maybe_unused]] float TotalDurationForLockedIndicators = 0.3f; // kept for scenes that set it; no transition reads it
    float TileTransitionTime = 1;
    float DelayBetweenGroups = 1.5f;
    std::optional<engine::Sequence> currentSequence;
};

} // namespace spectrel::game
