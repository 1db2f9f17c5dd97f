#pragma once
// One tile of a board: its solved and current place, its colour, its fill and outline, its pin.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class Node;
class Mesh;
class MeshRenderer;
class LineRenderer;
} // namespace engine

namespace spectrel::game {

class Board;
class BoardTileCollider;
class BoardTileAnimation;
class PolygonMesh2D;

class BoardTile : public engine::Component {
public:
    std::string TileType;
    engine::Node* ChildShapeObject = nullptr;     // carries the filled polygon mesh
    BoardTileCollider* TileCollider = nullptr;    // the place the tile occupies now
    BoardTileCollider* SolvedTileCollider = nullptr;
    Board* ParentBoard = nullptr;
    engine::Color Color = engine::Color::white();
    BoardTileAnimation* Animation = nullptr;
    game::PolygonMesh2D* PolygonMesh2D = nullptr; // mesh builder on the shape child
    std::shared_ptr<engine::Mesh> SharedMesh;     // the fill mesh whose vertex colours are painted
    engine::MeshRenderer* MeshRenderer = nullptr; // fill
    engine::LineRenderer* LineRenderer = nullptr; // outline
    engine::Vector3 CurrentPositionOnBoard;       // tile-container space
    engine::Vector3 SolvedPositionOnBoard;
    engine::Quaternion CurrentRotationOnBoard;
    engine::Quaternion SolvedRotationOnBoard;
    int32_t SolvedPositionIndex = 0;  // index within the type's list, and of the solved place
    int32_t CurrentPositionIndex = 0; // index (within the type) of the place occupied now
    bool IsLocked = false;
    // Tiles are drawn 0.5 % larger than their shape so neighbours meet without seams.
    static constexpr float DefaultScale = 1.005f;
    int32_t RotationalSymmetry = 1;
    engine::Node* pinObject = nullptr;

    bool IsHidden() const { return _isHidden; }
    void SetIsHidden(bool hidden) { _isHidden = hidden; }
    bool IsSolved() const { return SolvedPositionIndex == CurrentPositionIndex; }
    engine::Node* CachedTransform() const { return node(); }

    void SetColliderEnabled(bool state);
    // The collider's place is now occupied by this tile.
    void LinkCollider(BoardTileCollider* c);
    engine::Vector3 GetLocalCenterOfMass() const;
    // Moves the tile's pivot onto the shape's centroid without moving what is drawn.
    void Recenter();
    void RebuildFromMesh();
    // Only locked tiles get a pin; an earlier pin is replaced.
    void CreatePin(const engine::Node* PinPrefab, float scale);
    void ShowPin(bool isVisible, float fadeDuration);
    void SetColor(engine::Color c);
    // Secret style shows only a grey outline.
    void Paint(bool isSecret);
    void UpdateLine();
    engine::Vector3 GetCurrentCenter() const;
    void ShowFill(bool visible);
    void ShowOutline(bool visible);
    void MoveToSolvedPosition();

    // pivot + rotation(angles) * (point - pivot); angles are Euler degrees.
    static engine::Vector3 RotatePointAroundPivot(engine::Vector3 point, engine::Vector3 pivot, engine::Vector3 angles);

    // Copies keep the tile's values but none of its links into the original's tree.
    std::unique_ptr<engine::Component> Clone() const override;

protected:
    void Awake() override;

private:
    bool _isHidden = false;
};

} // namespace spectrel::game
