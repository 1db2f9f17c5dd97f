/*
 * Stands for one place on a board, finding its hit polygon on its own node and letting the
 * polygon's point order be reversed.
 */
#include "lib/game/board_tile_collider.h"

#include <algorithm>

#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/scene/node.h"
#include "lib/game/board_tile.h"

namespace spectrel::game {

void BoardTileCollider::Awake()
{
    if (!Collider) Collider = node()->GetComponent<engine::PolygonCollider2D>();
}

std::unique_ptr<engine::Component> BoardTileCollider::Clone() const { return std::make_unique<BoardTileCollider>(); }

void BoardTileCollider::ReversePath()
{
    if (!Collider) return;
    std::vector<engine::Vector2> points = Collider->GetPath(0);
    std::reverse(points.begin(), points.end());
    Collider->SetPath(0, std::move(points));
    // The new path must be set before this call, because the tile rebuilds its mesh from its
    // collider's current path.
    if (BoardTile* tile = node()->GetComponentInParent<BoardTile>()) tile->RebuildFromMesh();
}

} // namespace spectrel::game
