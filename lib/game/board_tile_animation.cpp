/*
 * Moves, scales and turns a tile's node in answer to input and board events. Snaps set the pose at
 * once from the tile's stored places, while glides and feedback run as tweens. The pulse, the
 * jiggle and the pick-up scale are held as members so that CancelAnimations can stop them and
 * OnDestroy can end them. Feedback also shifts the tile's depth, a lower z bringing it in front of
 * its neighbours.
 */
#include "lib/game/board_tile_animation.h"

#include "engine/scene/node.h"
#include "lib/game/board_tile.h"

namespace spectrel::game {

using engine::Quaternion;
using engine::Sequence;
using engine::Tween;
using engine::Vector3;

void BoardTileAnimation::Awake() { cachedTransform = node(); }

engine::Node* BoardTileAnimation::Transform()
{
    if (!cachedTransform) cachedTransform = node();
    return cachedTransform;
}

void BoardTileAnimation::OnDestroy()
{
    // The pulse loops endlessly with auto-kill off, so it would not end by itself.
    if (_pulseSequence) _pulseSequence->Kill();
    if (jiggleSequence) jiggleSequence->Kill();
    if (startDragTween) startDragTween->Kill();
}

// The copy starts empty because the cached node and tile, and the running tweens, belong to the
// original.
std::unique_ptr<engine::Component> BoardTileAnimation::Clone() const { return std::make_unique<BoardTileAnimation>(); }

BoardTile* BoardTileAnimation::Tile()
{
    if (!_boardTile) _boardTile = node()->GetComponent<BoardTile>();
    return _boardTile;
}

void BoardTileAnimation::SnapToSolvedPosition()
{
    if (!Tile()) return;
    Transform()->SetLocalPosition(_boardTile->SolvedPositionOnBoard);
    Transform()->SetLocalRotation(_boardTile->SolvedRotationOnBoard);
}

void BoardTileAnimation::SnapToBoardPosition()
{
    if (!Tile()) return;
    Transform()->SetLocalPosition(_boardTile->CurrentPositionOnBoard);
    Transform()->SetLocalRotation(_boardTile->CurrentRotationOnBoard);
}

Tween BoardTileAnimation::TweenTo(Vector3 fromPosition, Vector3 toPosition, Quaternion fromRotation,
                                  Quaternion toRotation, std::function<void()> callback)
{
    Transform()->SetLocalPosition(fromPosition);
    return TweenTo(toPosition, toRotation, std::move(callback));
}

Tween BoardTileAnimation::TweenTo(Vector3 toPosition, Quaternion toRotation, std::function<void()> callback)
{
    // The rotation plays on its own; the caller gets the position tween to place or wait on.
    Tween::LocalRotate(Transform(), toRotation.EulerAngles(), tweenRotationTime).SetEase(tweenRotationEase);
    // The callback hangs on the move alone. Move and rotation both last 0.2 s; if those times are
    // made to differ, it may run while the tile is still turning.
    Tween move = Tween::LocalMove(Transform(), toPosition, tweenPositionTime).SetEase(tweenPositionEase);
    if (callback) move.OnComplete(std::move(callback));
    return move;
}

void BoardTileAnimation::OnStartDrag()
{
    setZ(-5);
    startDragTween = Tween::Scale(Transform(), dragScale, 0.1f);
}

void BoardTileAnimation::OnDragAt(Vector3 position)
{
    Transform()->SetLocalPosition({position.x, position.y, 0});
    // The line above resets the depth, so the lift has to be applied again on each drag step.
    setZ(-5);
}

void BoardTileAnimation::OnRollOver() { Tween::Scale(Transform(), overScale, 0.1f); }

void BoardTileAnimation::OnRollOut() { Tween::Scale(Transform(), BoardTile::DefaultScale, 0.1f); }

Sequence& BoardTileAnimation::Pulse()
{
    // Built once, on first use, and left paused. Without auto-kill it can be rewound and replayed
    // for each selection. One round lasts 0.6 + 0.2 + 0.6 = 1.4 s.
    if (!_pulseSequence)
        _pulseSequence = Sequence::Create()
                             .Append(Tween::Scale(Transform(), pulseScaleSmall, 0.6f))
                             .AppendInterval(0.2f)
                             .Append(Tween::Scale(Transform(), pulseScaleLarge, 0.6f))
                             .SetEase(engine::Ease::OutSine)
                             .SetLoops(-1, engine::LoopType::Restart)
                             .SetAutoKill(false)
                             .SetTarget(Transform())
                             .Pause();
    return *_pulseSequence;
}

void BoardTileAnimation::OnSelected()
{
    // An earlier deselect may have paused the pulse halfway, so it is rewound before it plays.
    Pulse().Rewind();
    Pulse().Play();
    setZ(-5);
}

void BoardTileAnimation::OnDeselected()
{
    // The member is tested directly, since calling Pulse() would build a sequence just to pause
    // it.
    if (_pulseSequence) _pulseSequence->Pause();
    setZ(0);
    Tween::Scale(Transform(), BoardTile::DefaultScale, 0.1f);
}

void BoardTileAnimation::OnDrop()
{
    // Unlike OnDeselected, this leaves the depth as it is.
    if (_pulseSequence) _pulseSequence->Pause();
    Tween::Scale(Transform(), BoardTile::DefaultScale, 0.1f);
}

void BoardTileAnimation::OnJiggle()
{
    CancelAnimations();
    // The swing is centred on the stored board angle, so a tile caught mid-turn still ends upright
    // in its place. With a = 30 it goes to 21, then 39, then back to 30.
    float a = Tile() ? _boardTile->CurrentRotationOnBoard.EulerAngles().z : Transform()->localEulerAngles().z;
    Sequence jiggle = Sequence::Create()
                          .Append(Tween::LocalRotate(Transform(), Vector3{0, 0, a - jiggleAngle}, 0.1f))
                          .Append(Tween::LocalRotate(Transform(), Vector3{0, 0, a + jiggleAngle}, 0.2f))
                          .Append(Tween::LocalRotate(Transform(), Vector3{0, 0, a}, 0.1f))
                          .SetTarget(Transform());
    setZ(-1);
    // Inserted at 0, the return to depth 0 runs alongside the swing and ends with it: 0.1 + 0.2 +
    // 0.1 = 0.4 s.
    jiggle.Insert(0, Tween::LocalMoveZ(Transform(), 0, 0.4f));
    jiggleSequence = jiggle;
}

void BoardTileAnimation::CancelAnimations()
{
    if (_pulseSequence) _pulseSequence->Pause();
    if (jiggleSequence) {
        // Rewinding first takes the tile back to where the jiggle began; killing alone would leave
        // it tilted in mid-swing.
        jiggleSequence->Rewind();
        jiggleSequence->Kill();
        jiggleSequence.reset();
    }
    if (startDragTween) {
        startDragTween->Kill();
        startDragTween.reset();
    }
    // The scale is set directly because a paused pulse or a killed pick-up tween leaves it part
    // way.
    Transform()->SetLocalScale(Vector3::one() * BoardTile::DefaultScale);
}

void BoardTileAnimation::setZ(float z)
{
    Vector3 p = Transform()->position();
    Transform()->SetPosition({p.x, p.y, z});
}

} // namespace spectrel::game
