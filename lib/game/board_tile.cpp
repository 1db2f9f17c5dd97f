/*
 * Holds a tile's place on the board and controls how it is drawn. Awake records the starting pose
 * as both solved and current, and fills in missing links to the renderers, shape, collider and
 * animation, which later methods test before use. Colour passes through SetColor to Paint, which
 * chooses between fill, grey outline and nothing. Changing the hidden flag alone redraws nothing;
 * it shows at the next Paint. LinkCollider ties the tile to the place it occupies, and
 * MoveToSolvedPosition uses it to send the tile home.
 */
#include "lib/game/board_tile.h"

#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "lib/game/board.h"
#include "lib/game/board_tile_animation.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/polygon_mesh_2d.h"

namespace spectrel::game {

using engine::Node;
using engine::Quaternion;
using engine::Vector3;

void BoardTile::Awake()
{
    Node* self = node();
    Quaternion r = self->rotation();
    if (r.z < 0) self->SetRotation({-r.x, -r.y, -r.z, -r.w}); // the same turn, with z kept non-negative
    if (!ParentBoard) ParentBoard = self->GetComponentInParent<Board>();
    if (ParentBoard) {
        Vector3 p = self->localPosition();
        // Depth is cleared before the pose is recorded below; otherwise the old z would be stored
        // in both the current and the solved position.
        self->SetLocalPosition({p.x, p.y, 0});
    }
    CurrentPositionOnBoard = SolvedPositionOnBoard = self->localPosition();
    CurrentRotationOnBoard = SolvedRotationOnBoard = self->localRotation();
    Animation = self->GetComponent<BoardTileAnimation>();
    if (!Animation) Animation = self->AddComponent<BoardTileAnimation>();
    // Links that are already set are kept. The order matters: the shape object is derived from the
    // mesh renderer, and the polygon mesh is then looked up on the shape object.
    if (!MeshRenderer) MeshRenderer = self->GetComponentInChildren<engine::MeshRenderer>(true);
    if (!LineRenderer) LineRenderer = self->GetComponent<engine::LineRenderer>();
    if (!ChildShapeObject && MeshRenderer) ChildShapeObject = MeshRenderer->node();
    if (!PolygonMesh2D && ChildShapeObject) PolygonMesh2D = ChildShapeObject->GetComponent<game::PolygonMesh2D>();
    if (!TileCollider) TileCollider = self->GetComponentInChildren<BoardTileCollider>(true);
    self->SetLocalScale(Vector3::one());
}

std::unique_ptr<engine::Component> BoardTile::Clone() const
{
    // Awake can find most links again in the copy's own tree, but not SolvedTileCollider, which
    // has to be set by whoever places the copy.
    auto copy = std::make_unique<BoardTile>();
    copy->TileType = TileType;
    copy->Color = Color;
    copy->CurrentPositionOnBoard = CurrentPositionOnBoard;
    copy->SolvedPositionOnBoard = SolvedPositionOnBoard;
    copy->CurrentRotationOnBoard = CurrentRotationOnBoard;
    copy->SolvedRotationOnBoard = SolvedRotationOnBoard;
    copy->SolvedPositionIndex = SolvedPositionIndex;
    copy->CurrentPositionIndex = CurrentPositionIndex;
    copy->IsLocked = IsLocked;
    copy->RotationalSymmetry = RotationalSymmetry;
    copy->_isHidden = _isHidden;
    return copy;
}

void BoardTile::SetColliderEnabled(bool state)
{
    if (TileCollider && TileCollider->Collider) TileCollider->Collider->SetEnabled(state);
}

void BoardTile::LinkCollider(BoardTileCollider* c)
{
    // The place the tile leaves is not cleared, so a swap must link both tiles. If A at P links to
    // Q and B at Q links to P, both places end up with the right occupant.
    if (c) c->CurrentBoardTile = this;
    TileCollider = c;
}

Vector3 BoardTile::GetLocalCenterOfMass() const
{
    if (!PolygonMesh2D) return Vector3::zero();
    // The centroid is turned by the tile's world rotation but not scaled or moved. A centroid of
    // (2, 0) on a tile turned 90 degrees about z gives (0, 2).
    return RotatePointAroundPivot(PolygonMesh2D->CenterOfMass, Vector3::zero(), node()->eulerAngles());
}

void BoardTile::Recenter()
{
    if (!ChildShapeObject) return;
    Vector3 d = GetLocalCenterOfMass() - ChildShapeObject->localPosition();
    // The shape steps back by d and is then carried forward by d with its parent, so only the
    // pivot shifts. The stored board positions are not updated here.
    ChildShapeObject->SetPosition(ChildShapeObject->position() - d);
    if (TileCollider) TileCollider->node()->SetPosition(TileCollider->node()->position() - d);
    node()->SetPosition(node()->position() + d);
}

void BoardTile::RebuildFromMesh()
{
    if (!TileCollider || !TileCollider->Collider || !PolygonMesh2D) return;
    PolygonMesh2D->UpdateMesh(TileCollider->Collider);
    // Painting comes after the rebuild so that the colour reaches the mesh as it now is.
    Paint(false);
}

void BoardTile::CreatePin(const Node* PinPrefab, float scale)
{
    if (!IsLocked || !PinPrefab) return;
    if (pinObject) Node::DestroyImmediate(pinObject);
    pinObject = Node::Instantiate(*PinPrefab);
    // The pin stays inactive until it is parented, placed and scaled, so it does not appear at the
    // prefab's own pose.
    pinObject->SetActive(false);
    pinObject->SetParent(node(), false);
    pinObject->SetLocalPosition({0, 0, -1}); // in front of the tile
    pinObject->SetLocalScale({scale, scale, 1});
    pinObject->SetActive(true);
}

void BoardTile::ShowPin(bool isVisible, float fadeDuration)
{
    if (!pinObject) return;
    engine::SpriteRenderer* sprite = pinObject->GetComponentInChildren<engine::SpriteRenderer>(true);
    if (!sprite) return;
    float alpha = isVisible ? 1.0f : 0.0f;
    // With no duration the alpha is set at once. Hiding only makes the sprite transparent; the pin
    // object stays active.
    if (fadeDuration <= 0) {
        sprite->color.a = alpha;
        return;
    }
    engine::Tween::Alpha([sprite] { return sprite->color; }, [sprite](engine::Color c) { sprite->color = c; }, alpha,
                         fadeDuration)
        .SetTarget(sprite);
}

void BoardTile::SetColor(engine::Color c)
{
    Color = c;
    // Painting with false also ends the secret look, so a recolour reveals the fill of a tile that
    // is not hidden.
    Paint(false);
}

void BoardTile::Paint(bool isSecret)
{
    if (!MeshRenderer) return;
    if (_isHidden) {
        ShowFill(false);
        ShowOutline(false);
        return;
    }
    // Color is left untouched here, so a later Paint(false) can bring the fill back unchanged.
    if (isSecret) {
        ShowFill(false);
        ShowOutline(true);
        if (LineRenderer) LineRenderer->SetColor({0.2f, 0.2f, 0.2f, 1});
        return;
    }
    ShowOutline(false);
    ShowFill(true);
    if (!MeshRenderer->sharedMesh) return;
    SharedMesh = MeshRenderer->sharedMesh;
    SharedMesh->SetAllColors(Color);
}

void BoardTile::UpdateLine()
{
    if (!LineRenderer) LineRenderer = node()->GetComponent<engine::LineRenderer>();
    if (!LineRenderer) return;
    // The outline follows the tile's own collider; once construction has moved it away, its solved place.
    engine::PolygonCollider2D* collider = node()->GetComponentInChildren<engine::PolygonCollider2D>(true);
    if (!collider && SolvedTileCollider) collider = SolvedTileCollider->Collider;
    if (!collider) return;
    Vector3 o = ChildShapeObject ? ChildShapeObject->localPosition() : Vector3::zero();
    const std::vector<engine::Vector2>& path = collider->GetPath(0);
    std::vector<Vector3> points;
    points.reserve(path.size());
    // Path points are shifted by the shape's local position: an offset of (1, 0) turns (2, 3) into
    // (3, 3). The first point is not repeated at the end because the line loops.
    for (engine::Vector2 p : path) points.push_back({o.x + p.x, o.y + p.y, o.z});
    LineRenderer->alignment = engine::LineAlignment::View;
    LineRenderer->startWidth = 2;
    LineRenderer->endWidth = 2;
    LineRenderer->loop = true;
    LineRenderer->SetPositions(std::move(points));
}

Vector3 BoardTile::GetCurrentCenter() const { return node()->position(); }

void BoardTile::ShowFill(bool visible)
{
    if (MeshRenderer) MeshRenderer->SetRendererEnabled(visible);
}

void BoardTile::ShowOutline(bool visible)
{
    if (LineRenderer) LineRenderer->SetEnabled(visible);
}

void BoardTile::MoveToSolvedPosition()
{
    CurrentPositionIndex = SolvedPositionIndex;
    CurrentPositionOnBoard = SolvedPositionOnBoard;
    CurrentRotationOnBoard = SolvedRotationOnBoard;
    // Only this tile's links change. To solve a whole board, each tile needs this call, or a
    // displaced one keeps pointing at a place it no longer holds.
    LinkCollider(SolvedTileCollider);
    if (Animation) Animation->SnapToSolvedPosition();
}

Vector3 BoardTile::RotatePointAroundPivot(Vector3 point, Vector3 pivot, Vector3 angles)
{
    return pivot + Quaternion::Euler(angles) * (point - pivot);
}

} // namespace spectrel::game
