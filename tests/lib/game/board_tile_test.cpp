/*
 * Checks how a tile keeps its outline, fill, collider, pivot and rotation in step, and how copies
 * of the fixture's template are linked. Most tests take a finished tile from a one-cell board,
 * change its shape or transform, call the method that refreshes the dependent parts, and compare
 * the result. Building a board moves the collider out of the tile's own tree, so tests that need
 * it there reparent it before going on.
 */
#include "lib/game/board_tile.h"

#include <gtest/gtest.h>

#include "lib/game/board_tile_animation.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/polygon_mesh_2d.h"
#include "tests/lib/game/board_fixture.h"

using namespace boardtest;
using engine::Quaternion;

class BoardTileTest : public BoardFixture {};

TEST_F(BoardTileTest, OutlineFollowsTheColliderAroundTheShapeOffset)
{
    Board* board = BuildGrid(1, 1);
    BoardTile* tile = board->BoardTiles()[0];
    // The outline points are the collider's corners plus this offset: (-0.5, -0.5) becomes (-0.25,
    // -1) and the opposite corner (0.5, 0.5) becomes (0.75, 0).
    tile->ChildShapeObject->SetLocalPosition({0.25f, -0.5f, 0});
    tile->UpdateLine();
    const auto& pts = tile->LineRenderer->positions;
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0], Vector3(-0.25f, -1, 0));
    EXPECT_EQ(pts[2], Vector3(0.75f, 0, 0));
    EXPECT_TRUE(tile->LineRenderer->loop);
    EXPECT_EQ(tile->LineRenderer->startWidth, 2);
    // The width is set on the board and must reach both ends of the tile's line, replacing the 2
    // it had before.
    board->SetOutlineWidthInWorldUnits(0.02f);
    EXPECT_EQ(tile->LineRenderer->startWidth, 0.02f);
    EXPECT_EQ(tile->LineRenderer->endWidth, 0.02f);
}

TEST_F(BoardTileTest, SetUpKeepsRotationZNonNegative)
{
    Node* n = Node::Create("tile");
    n->SetRotation(Quaternion::Euler(0, 0, 300)); // stored with a negative z component
    // A quaternion and its negation describe the same turn, so flipping all four components forces
    // a negative z whichever sign Euler chose. For 300 degrees its size is sin 150, or 0.5.
    if (n->rotation().z >= 0) n->SetRotation({-n->rotation().x, -n->rotation().y, -n->rotation().z, -n->rotation().w});
    ASSERT_LT(n->rotation().z, 0);
    Quaternion before = n->rotation();
    BoardTile* tile = n->AddComponent<BoardTile>();
    EXPECT_GE(n->rotation().z, 0);
    // Only the sign may change; the orientation has to stay what it was before the component was
    // added.
    EXPECT_NEAR(Quaternion::Angle(n->rotation(), before), 0, 0.01f);
    EXPECT_EQ(tile->CurrentRotationOnBoard, n->localRotation());
    EXPECT_NE(tile->Animation, nullptr);
}

TEST_F(BoardTileTest, RotationHelpersAndWorldBounds)
{
    // The offset from the pivot is (1, 0); a quarter turn makes it (0, 1), and adding the pivot
    // back gives (1, 2).
    Vector3 p = BoardTile::RotatePointAroundPivot({2, 1, 0}, {1, 1, 0}, {0, 0, 90});
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 2, 1e-5f);
    Board* board = BuildGrid(1, 1);
    // The cell's local centre is (0.5, 0.5), so moving the board to (10, -3) puts the world centre
    // at (10.5, -2.5). A pure move leaves the extents alone.
    board->node()->SetPosition({10, -3, 0});
    engine::Bounds world = board->GetWorldBounds();
    EXPECT_NEAR(world.center.x, 10.5f, 1e-5f);
    EXPECT_NEAR(world.center.y, -2.5f, 1e-5f);
    EXPECT_EQ(world.extents, board->Bounds.extents);
}

TEST_F(BoardTileTest, RecenterMovesThePivotOntoTheCentroidWithoutMovingTheShape)
{
    Board* board = BuildGrid(1, 1);
    BoardTile* tile = board->BoardTiles()[0];
    // An L-shaped outline off the tile's origin: squares (0..2, 0..1) and (0..1, 1..2), centroid (5/6, 5/6).
    auto* collider = tile->TileCollider->Collider;
    collider->node()->SetParent(tile->node(), true); // as on a tile before construction gathers the colliders
    collider->SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    tile->RebuildFromMesh();
    ASSERT_NE(tile->PolygonMesh2D, nullptr);
    // The centroid weighs the two parts by area: 2 at (1, 0.5) and 1 at (0.5, 1.5), so each
    // coordinate is 2.5 / 3.
    Vector3 com = tile->GetLocalCenterOfMass();
    EXPECT_NEAR(com.x, 5.0f / 6, 1e-5f);
    EXPECT_NEAR(com.y, 5.0f / 6, 1e-5f);

    // World positions are recorded because Recenter moves the parent: the shape and collider need
    // new local offsets to stay where they are.
    Vector3 tileBefore = tile->node()->position();
    Vector3 shapeBefore = tile->ChildShapeObject->position();
    Vector3 colliderBefore = collider->node()->position();
    tile->Recenter();
    EXPECT_NEAR(Vector3::Distance(tile->ChildShapeObject->position(), shapeBefore), 0, 1e-5f);
    EXPECT_NEAR(Vector3::Distance(collider->node()->position(), colliderBefore), 0, 1e-5f);
    Vector3 moved = tile->node()->position() - tileBefore;
    // Tiles are scaled by 1.005, so the local centroid lands a little farther out in the world.
    EXPECT_NEAR(moved.x, 5.0f / 6, 0.01f);
    EXPECT_NEAR(moved.y, 5.0f / 6, 0.01f);

    // The centre of mass turns with the tile.
    tile->node()->SetRotation(Quaternion::Euler(0, 0, 90));
    // Recenter left the shape with an offset that makes up for the moved pivot. Clearing it leaves
    // only the quarter turn, which takes (5/6, 5/6) to (-5/6, 5/6).
    tile->ChildShapeObject->SetLocalPosition(Vector3::zero());
    Vector3 turned = tile->GetLocalCenterOfMass();
    EXPECT_NEAR(turned.x, -5.0f / 6, 1e-5f);
    EXPECT_NEAR(turned.y, 5.0f / 6, 1e-5f);
}

TEST_F(BoardTileTest, ReversePathReversesTheOutlineAndRebuildsTheFill)
{
    Board* board = BuildGrid(1, 1);
    BoardTile* tile = board->BoardTiles()[0];
    // The collider has moved to the board's collider container; give the tile back its own for this.
    BoardTileCollider* place = tile->TileCollider;
    place->node()->SetParent(tile->node(), true);
    // Copied by value, since ReversePath changes the collider's own points.
    std::vector<engine::Vector2> before = place->Collider->points();
    auto oldMesh = tile->MeshRenderer->sharedMesh;
    place->ReversePath();
    std::vector<engine::Vector2> after = place->Collider->points();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.front(), before.back());
    EXPECT_EQ(after.back(), before.front());
    // The fill is replaced by a new mesh, not edited in place, and still has the square's four
    // vertices.
    EXPECT_NE(tile->MeshRenderer->sharedMesh, oldMesh);
    EXPECT_EQ(tile->MeshRenderer->sharedMesh->vertexCount(), 4);
}

TEST_F(BoardTileTest, CopiesOfTheTemplateLinkOnlyIntoTheirOwnTree)
{
    // Two copies are made so that a link left pointing at the template or at the other copy shows
    // up in the parent and node checks.
    Node* first = Node::Instantiate(*prototype);
    Node* second = Node::Instantiate(*prototype);
    for (Node* copy : {first, second}) {
        BoardTile* tile = copy->GetComponent<BoardTile>();
        ASSERT_NE(tile, nullptr);
        ASSERT_NE(tile->ChildShapeObject, nullptr);
        EXPECT_EQ(tile->ChildShapeObject->parent(), copy);
        ASSERT_NE(tile->MeshRenderer, nullptr);
        EXPECT_EQ(tile->MeshRenderer->node(), tile->ChildShapeObject);
        ASSERT_NE(tile->PolygonMesh2D, nullptr);
        EXPECT_EQ(tile->LineRenderer, copy->GetComponent<engine::LineRenderer>());
        ASSERT_NE(tile->TileCollider, nullptr);
        EXPECT_EQ(tile->TileCollider->node()->parent(), copy);
        ASSERT_NE(tile->TileCollider->Collider, nullptr);
        EXPECT_EQ(tile->TileCollider->Collider->node(), tile->TileCollider->node());
        EXPECT_EQ(tile->TileCollider->node()->layer, engine::Layers::NameToLayer("BoardTileCollider"));
        EXPECT_NE(tile->Animation, nullptr);
        EXPECT_EQ(tile->SolvedTileCollider, nullptr);
    }
    EXPECT_NE(first->GetComponent<BoardTile>()->TileCollider, second->GetComponent<BoardTile>()->TileCollider);
    // The templates themselves sleep under their inactive holder and draw nothing.
    EXPECT_FALSE(prototype->activeInHierarchy());
    // The copies above do have an Animation, so it is created for each of them and not carried
    // over from the template.
    EXPECT_EQ(prototype->GetComponent<BoardTile>()->Animation, nullptr);
}
