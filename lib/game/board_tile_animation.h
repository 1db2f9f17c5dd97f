#pragma once
// A tile's feedback: lifted when picked up, following the finger, pulsing while selected,
// jiggling when a swap is refused, gliding or snapping into place.
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/tween/ease.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"

namespace engine {
class Node;
}

namespace spectrel::game {

class BoardTile;

class BoardTileAnimation : public engine::Component {
public:
    static constexpr engine::Ease tweenPositionEase = engine::Ease::OutSine;
    static constexpr float tweenPositionTime = 0.2f;
    static constexpr engine::Ease tweenRotationEase = engine::Ease::OutSine;
    static constexpr float tweenRotationTime = 0.2f;
    static constexpr float overScale = 0.85f;    // a tile a dragged tile is over
    static constexpr float selectedScale = 1.2f; // the selection uses the pulse instead
    static constexpr float pulseScaleLarge = 1.15f;
    static constexpr float pulseScaleSmall = 0.7f;
    static constexpr float dragScale = 1.2f;
    static constexpr float jiggleAngle = 9;      // degrees

    void SnapToSolvedPosition();
    void SnapToBoardPosition();
    // Starts at fromPosition and glides to the target; fromRotation is not applied.
    // Returns the position tween; callback (may be null) runs when it completes.
    engine::Tween TweenTo(engine::Vector3 fromPosition, engine::Vector3 toPosition, engine::Quaternion fromRotation,
                          engine::Quaternion toRotation, std::function<void()> callback);
    engine::Tween TweenTo(engine::Vector3 toPosition, engine::Quaternion toRotation, std::function<void()> callback);
    void OnStartDrag();
    void OnDragAt(engine::Vector3 position);
    void OnRollOver();
    void OnRollOut();
    void OnSelected();
    void OnDeselected();
    void OnDrop();
    void OnJiggle();
    void CancelAnimations();

    std::unique_ptr<engine::Component> Clone() const override;

    // For tests and callers that wait on it.
    const std::optional<engine::Sequence>& JiggleSequence() const { return jiggleSequence; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    BoardTile* Tile();
    engine::Node* Transform();
    engine::Sequence& Pulse();
    void setZ(float z);

    std::optional<engine::Sequence> jiggleSequence;
    std::optional<engine::Sequence> _pulseSequence;
    BoardTile* _boardTile = nullptr;
    engine::Node* cachedTransform = nullptr;
    std::optional<engine::Tween> startDragTween;
};

} // namespace spectrel::game
