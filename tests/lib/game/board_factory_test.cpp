/*
 * Builds boards from small definitions and inspects the resulting nodes, tile lists, scores,
 * colours and collider regions. A build instantiates the shape template for the tiles, re-cuts the
 * colliders so that they divide the board rectangle, and then settles palette and score; some
 * tests call the serializer or the Voronoi builder directly to look at one step alone. Regions are
 * judged mainly by summed area and by which tile a point hits, since their corners follow from the
 * cutting. The way back is covered too, by serializing a finished board into a definition, and the
 * fill mesh builder is tested on its own at the end.
 */
#include "lib/game/board_factory.h"

#include <cmath>
#include <set>

#include "engine/physics2d/physics_2d.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "lib/game/board_def_serializer.h"
#include "lib/game/board_def_tools.h"
#include "lib/game/board_palette.h"
#include "lib/game/board_voronoi_builder.h"
#include "lib/game/polygon_mesh_2d.h"
#include "tests/lib/game/board_construction_fixture.h"

namespace spectrel::game::testing {
namespace {

using engine::Node;
using engine::Vector2;
using engine::Vector3;

// Paths are stored in the space of the collider's own node, so they are moved to world space
// before being compared with tile positions. Only the first path is read.
std::vector<Vector2> WorldPath(const engine::PolygonCollider2D* c)
{
    std::vector<Vector2> out;
    for (Vector2 p : c->GetPath(0)) out.push_back(c->node()->TransformPoint(p).xy());
    return out;
}

TEST_F(BoardConstructionTest, FactoryBuildsTheBoardLayout)
{
    // All four corners are locked, which leaves the two tiles of the middle column movable. The
    // centres run from (2, 0.5) to (4, 1.5), so the unit squares cover (1.5, 0) to (4.5, 2).
    data::BoardDef def = GridDef(3, 2, true, {2, 0.5f});
    Board* board = factory->Create(&def, cache->BoardContainer, nullptr);
    ASSERT_NE(board, nullptr);

    Node* parent = board->ParentContainer;
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->name, "grid_asset_Parent");
    EXPECT_EQ(parent->parent(), cache->BoardContainer);
    EXPECT_EQ(board->node()->name, "Grid");
    EXPECT_EQ(board->node()->parent(), parent);
    EXPECT_NE(board->node()->Find("TileContainer"), nullptr);
    EXPECT_NE(board->node()->Find("ColliderContainer"), nullptr);
    EXPECT_NE(board->node()->Find("Palette"), nullptr);

    // Bounds centre (3, 1) moves the board to (-3, -1) inside its parent.
    EXPECT_NEAR(board->Bounds.center.x, 3, 1e-5);
    EXPECT_NEAR(board->Bounds.center.y, 1, 1e-5);
    EXPECT_EQ(board->node()->localPosition(), Vector3(-3, -1, 0));

    ASSERT_EQ(board->BoardTiles().size(), 6u);
    EXPECT_EQ(board->PerfectScore, 1); // two movable squares
    std::vector<std::string> movableNames;
    const int layer = engine::Layers::NameToLayer("BoardTileCollider");
    // A new board is solved: each tile's current place is also its solved place, and the place
    // points back at the tile in both roles. The colliders stay off until the board enables them.
    for (BoardTile* tile : board->BoardTiles()) {
        SCOPED_TRACE(tile->node()->name);
        ASSERT_NE(tile->TileCollider, nullptr);
        EXPECT_EQ(tile->TileCollider, tile->SolvedTileCollider);
        EXPECT_EQ(tile->TileCollider->CurrentBoardTile, tile);
        EXPECT_EQ(tile->TileCollider->SolvedBoardTile, tile);
        EXPECT_EQ(tile->TileCollider->node()->layer, layer);
        EXPECT_FALSE(tile->TileCollider->Collider->IsEnabled());
        EXPECT_EQ(tile->TileType, "Square");
        EXPECT_EQ(tile->RotationalSymmetry, 4);
        EXPECT_EQ(tile->ParentBoard, board);
        EXPECT_FLOAT_EQ(tile->node()->localScale().x, BoardTile::DefaultScale);
        ASSERT_NE(tile->SharedMesh, nullptr);
        // A square is filled by two triangles of three indices each.
        EXPECT_EQ(tile->SharedMesh->triangles.size(), 6u);
        if (tile->IsLocked) {
            // A pin is made only for locked tiles, so a null pin is the normal state of a movable
            // one.
            ASSERT_NE(tile->pinObject, nullptr);
            EXPECT_TRUE(tile->pinObject->activeInHierarchy());
        } else {
            EXPECT_EQ(tile->pinObject, nullptr);
            movableNames.push_back(tile->node()->name);
        }
    }
    // The numbers run over the movable tiles: these two are the second and fifth in the
    // definition, yet are named 0 and 1.
    EXPECT_EQ(movableNames, (std::vector<std::string>{"Square_0", "Square_1"}));
    EXPECT_EQ(PlaceColliders(board).size(), 6u);
}

TEST_F(BoardConstructionTest, MissingInputsGiveNoBoard)
{
    data::BoardDef def = GridDef(2, 2);
    EXPECT_EQ(factory->Create(static_cast<const data::BoardDef*>(nullptr), nullptr, nullptr), nullptr);
    // Kept so the template can be put back; clearing the pointer leaves the template node itself
    // alive.
    Node* keep = factory->ShapePrototype;
    factory->ShapePrototype = nullptr;
    EXPECT_EQ(factory->Create(&def, nullptr, nullptr), nullptr);
    factory->ShapePrototype = keep;

    EXPECT_EQ(BoardFactory::PrepareBoard(nullptr, "x", nullptr, nullptr, true), nullptr);
    // The node exists but has no Board component, which is refused just like a missing node.
    EXPECT_EQ(BoardFactory::PrepareBoard(Node::Create("NoBoard"), "x", nullptr, nullptr, true), nullptr);
    // -1 means there is no board to judge, as distinct from 0 for a board that needs no swap.
    EXPECT_EQ(BoardFactory::CalculatePerfectScore(nullptr), -1);
}

TEST_F(BoardConstructionTest, PrepareBoardNamesTheContainerAfterTheObjectWhenTheNameIsBlank)
{
    // A name of only spaces and tabs counts as blank, like an empty one.
    for (const std::string& name : {std::string(), std::string("  \t")}) {
        Node* object = Node::Create("Board");
        Board* board = object->AddComponent<Board>();
        // The board is put together by hand here, so its tile container has to be supplied as
        // well.
        board->TileContainer = Node::Create("TileContainer", object);
        ASSERT_EQ(BoardFactory::PrepareBoard(object, name, nullptr, nullptr, true), board);
        EXPECT_EQ(board->ParentContainer->name, "Board_Parent");
    }
}

TEST_F(BoardConstructionTest, VoronoiRegionsWithoutNoiseTileTheBoardRectangle)
{
    data::BoardDef def = GridDef(4, 3);
    // With no jitter the borders fall halfway between neighbouring centres, which makes each cell
    // a unit square.
    def.VoronoiNoise = 0;
    Board* board = factory->Create(&def, nullptr, nullptr);
    ASSERT_NE(board, nullptr);
    const auto colliders = PlaceColliders(board);
    ASSERT_EQ(colliders.size(), 12u);
    double area = 0;
    for (auto* c : colliders) area += PathArea(WorldPath(c));
    // 4 * 3 unit cells. A sum alone could hide an overlap behind a gap, so the area and the hit of
    // each tile are checked below as well.
    EXPECT_NEAR(area, 12.0, 1e-3);

    // Places are built switched off, and the point queries below need them on.
    board->EnableBoardTileColliders(true);
    const int mask = engine::Physics2D::GetMask("BoardTileCollider");
    for (BoardTile* tile : board->BoardTiles()) {
        // With no jitter each place is the square around its own tile.
        EXPECT_NEAR(PathArea(WorldPath(tile->TileCollider->Collider)), 1.0, 1e-3);
        engine::PolygonCollider2D* hit = engine::Physics2D::OverlapPoint(tile->node()->position().xy(), mask);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->node()->GetComponent<BoardTileCollider>()->CurrentBoardTile, tile);
    }
    // A point exactly on the seam between the first two tiles still finds one of them.
    BoardTile* a = board->BoardTiles()[0];
    BoardTile* b = board->BoardTiles()[1];
    // Halfway between (0, 0) and (1, 0) lies the shared edge. Either tile is a right answer, but
    // finding none would leave a dead line between tiles.
    const Vector3 seam = (a->node()->position() + b->node()->position()) * 0.5f;
    engine::PolygonCollider2D* hit = engine::Physics2D::OverlapPoint(seam.xy(), mask);
    ASSERT_NE(hit, nullptr);
    BoardTile* found = hit->node()->GetComponent<BoardTileCollider>()->CurrentBoardTile;
    EXPECT_TRUE(found == a || found == b);
}

TEST_F(BoardConstructionTest, JitterAndRepeatedPositionsStillGiveEveryTileARegion)
{
    data::BoardDef def = GridDef(5, 5);
    def.VoronoiNoise = 0.3f;
    // Index 7 is the tile at (2, 1), so three tiles end up on one spot, where no border can be
    // drawn halfway between their centres.
    def.Tiles.push_back(def.Tiles[7]); // a second tile on the same spot
    def.Tiles.push_back(def.Tiles[7]);
    Board* board = factory->Create(&def, nullptr, nullptr);
    ASSERT_NE(board, nullptr);
    const auto colliders = PlaceColliders(board);
    EXPECT_EQ(colliders.size(), def.Tiles.size());
    // A set drops repeats, so its size proves that even the stacked tiles have a place of their
    // own and do not share one.
    std::set<BoardTileCollider*> distinct;
    double area = 0;
    for (BoardTile* tile : board->BoardTiles()) {
        ASSERT_NE(tile->TileCollider, nullptr);
        EXPECT_GE(tile->TileCollider->Collider->GetPath(0).size(), 3u);
        distinct.insert(tile->TileCollider);
        area += PathArea(WorldPath(tile->TileCollider->Collider));
    }
    EXPECT_EQ(distinct.size(), def.Tiles.size());
    // The regions are cut from the colliders' 5 by 5 box however the centres were jittered; dropping
    // corners closer than 0.1 trims a little where cells meet in short edges, never adds.
    EXPECT_LE(area, 25.0 + 1e-3);
    EXPECT_GE(area, 24.5);
}

TEST_F(BoardConstructionTest, VoronoiSkipsHiddenTilesAndKeepsCollidersWithoutArea)
{
    data::BoardDef def = GridDef(3, 1);
    // Deserializing without the factory stops before the cutting, which gives the test the chance
    // to hide a tile in between.
    Node* object = BoardDefSerializer::Deserialize(def, factory->ShapePrototype, false);
    Board* board = object->GetComponent<Board>();
    BoardTile* hidden = board->BoardTiles()[1];
    hidden->SetIsHidden(true);
    BoardVoronoiBuilder::Apply(board, 0);
    // The hidden tile loses its collider, and both of its pointers are cleared so that it does not
    // refer to a place that is gone.
    EXPECT_EQ(PlaceColliders(board).size(), 2u);
    EXPECT_EQ(hidden->TileCollider, nullptr);
    EXPECT_EQ(hidden->SolvedTileCollider, nullptr);
    EXPECT_NE(board->BoardTiles()[0]->TileCollider, nullptr);

    // Outlines on a line have no height: nothing is re-cut.
    data::BoardDef flat = GridDef(2, 1);
    // Three points with y = 0 give bounds of zero height, so there is no rectangle to divide.
    flat.Shapes[0].Vertices = {{-0.5f, 0}, {0, 0}, {0.5f, 0}};
    Board* flatBoard = BoardDefSerializer::Deserialize(flat, factory->ShapePrototype, false)->GetComponent<Board>();
    const auto before = PlaceColliders(flatBoard);
    BoardVoronoiBuilder::Apply(flatBoard, 0);
    // Compares pointers: the very same collider objects must still be there, not equal new ones.
    EXPECT_EQ(PlaceColliders(flatBoard), before);

    BoardVoronoiBuilder::Apply(nullptr, 0); // nothing to do, no crash
}

TEST_F(BoardConstructionTest, PaletteComesFromTheDefinitionOrStaysDefaultOrIsForced)
{
    data::BoardDef withPalette = GridDef(2, 2);
    Board* a = factory->Create(&withPalette, nullptr, nullptr);
    EXPECT_EQ(a->BoardPalette()->Palette(), *withPalette.Palette);
    EXPECT_EQ(a->BoardPalette()->ColorRect, withPalette.ColorRect);

    data::BoardDef noPalette = GridDef(2, 2);
    noPalette.Palette.reset();
    Board* b = factory->Create(&noPalette, nullptr, nullptr);
    // A freshly constructed component supplies the expected default, so this check follows any
    // change of the default colours.
    EXPECT_EQ(b->BoardPalette()->Palette(), BoardPalette().Palette());

    data::BoardDef odd = GridDef(2, 2);
    // A rectangle far away from the tiles around (0, 0) to (1, 1), so a refit cannot give the same
    // one by chance. Only the forced palette brings the refit; a palette from the definition keeps
    // its own rectangle, as the first board shows.
    odd.ColorRect = {10, 10, 1, 1};
    const data::Palette forced{{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    Board* c = factory->Create(&odd, nullptr, &forced);
    EXPECT_EQ(c->BoardPalette()->Palette(), forced);
    EXPECT_NE(c->BoardPalette()->ColorRect, odd.ColorRect); // refitted to the tiles
}

TEST_F(BoardConstructionTest, UnknownShapeIsLoggedAndTheTileLeftOut)
{
    data::BoardDef def = GridDef(2, 1);
    // Two tiles are needed to make a difference, because a single one of a shape adds nothing to
    // the score.
    def.Tiles.push_back({"Nope", {5, 5}, 0, false});
    def.Tiles.push_back({"Nope", {6, 5}, 0, false});
    Board* board = factory->Create(&def, nullptr, nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->BoardTiles().size(), 2u);
    // The left-out tiles are not shuffled, so they add no swap: the definition alone would say 2.
    EXPECT_EQ(def.CalculatePerfectScore(), 2);
    EXPECT_EQ(board->PerfectScore, 1);
    // One error for each tile left out, not one for each unknown shape name.
    EXPECT_EQ(ErrorCount(), 2);
    EXPECT_TRUE(engine::Log::CapturedContains("names unknown shape Nope"));
}

// The builder hands the board its tile list instead of letting it search: everything derived from
// that list must be what a search of the finished board gives.
TEST_F(BoardConstructionTest, BuiltTileListsMatchASearchOfTheBoard)
{
    // Twelve squares with four locked corners leave eight movable.
    data::BoardDef def = GridDef(4, 3, true);
    def.Shapes.push_back({"Tri", {}, {{-0.4f, -0.4f}, {0.4f, -0.4f}, {0, 0.4f}}, 0});
    // Only the middle triangle is locked. Together with the squares that makes 15 tiles with 10
    // movable, and a score of (8 - 1) + (2 - 1).
    for (int i = 0; i < 3; ++i) def.Tiles.push_back({"Tri", {float(i), 4}, 0, i == 1});
    def.Tiles.push_back({"Nope", {9, 9}, 0, false});
    Board* board = factory->Create(&def, nullptr, nullptr);
    ASSERT_NE(board, nullptr);

    // Taken by value, as are the active tiles and the colours, so the recalculation below cannot
    // alter what it is compared with.
    const std::vector<BoardTile*> tiles = board->BoardTiles();
    const std::vector<BoardTile*> active = board->ActiveBoardTiles();
    const std::vector<engine::Color> colours = [&] {
        std::vector<engine::Color> out;
        for (BoardTile* t : tiles) out.push_back(t->Color);
        return out;
    }();
    const float distance = board->BoardPalette()->MinAppliedColorDistance;
    ASSERT_EQ(tiles.size(), 15u);
    EXPECT_EQ(active.size(), 10u);
    EXPECT_EQ(board->PerfectScore, BoardFactory::CalculatePerfectScore(board));
    EXPECT_EQ(board->PerfectScore, 7 + 1);

    // Drops the handed-over list and searches the board afresh. The order has to match too, not
    // just the set of tiles.
    board->RecalculateBoardTiles();
    EXPECT_EQ(board->BoardTiles(), tiles);
    // Repeating the colouring must change nothing: the same tiles in the same order give the same
    // colours and the same smallest distance.
    board->BoardPalette()->UpdateColors();
    EXPECT_EQ(board->BoardPalette()->MinAppliedColorDistance, distance);
    for (size_t i = 0; i < tiles.size(); ++i) EXPECT_EQ(tiles[i]->Color, colours[i]) << i;
    // The active list is the tile list without the locked tiles, in unchanged order.
    std::vector<BoardTile*> unlocked;
    for (BoardTile* t : tiles)
        if (!t->IsLocked) unlocked.push_back(t);
    EXPECT_EQ(active, unlocked);
}

// The places are made over from the template's collider objects: nothing of their old placement,
// outline or name may survive, even for shapes with an offset on turned tiles.
TEST_F(BoardConstructionTest, VoronoiPlacesSitAtTheContainerOriginNamedAfterTheirTiles)
{
    data::BoardDef def = GridDef(3, 2);
    def.Shapes[0].Offset = {0.1f, -0.2f, 0};
    // Turns of 0 to 150 degrees together with the offset make any transform left over from the
    // template visible in the checks below.
    for (size_t i = 0; i < def.Tiles.size(); ++i) def.Tiles[i].Rot = float(i * 30);
    Board* board = factory->Create(&def, nullptr, nullptr);
    ASSERT_NE(board, nullptr);
    Node* container = board->node()->Find("ColliderContainer");
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->childCount(), 6);
    double area = 0;
    for (int i = 0; i < container->childCount(); ++i) {
        SCOPED_TRACE(i);
        Node* place = container->GetChild(i);
        EXPECT_EQ(place->name, "Square_VoronoiCollider");
        EXPECT_EQ(place->localPosition(), Vector3::zero());
        EXPECT_EQ(place->localRotation(), engine::Quaternion::identity());
        EXPECT_EQ(place->localScale(), Vector3::one());
        // Whatever the template's collider object had below it must be gone.
        EXPECT_EQ(place->childCount(), 0);
        auto* collider = place->GetComponent<BoardTileCollider>();
        ASSERT_NE(collider, nullptr);
        // Places stand in the container in tile order, so child i belongs to tile i.
        EXPECT_EQ(collider, board->BoardTiles()[size_t(i)]->SolvedTileCollider);
        ASSERT_EQ(collider->Collider->pathCount(), 1);
        // Each place is its tile's cell of the board rectangle, not the tile's own outline.
        EXPECT_TRUE(collider->Collider->ContainsLocal(board->BoardTiles()[size_t(i)]->node()->position().xy() -
                                                      container->position().xy()));
        area += PathArea(WorldPath(collider->Collider));
    }
    const engine::Bounds b = board->Bounds;
    // The expected area comes from the board's own bounds and not from 3 by 2, because turned and
    // shifted squares need not fill that rectangle.
    EXPECT_NEAR(area, double(b.size().x) * b.size().y, 1e-3);
}

TEST_F(BoardConstructionTest, OnlyATemplateWithOneTileOnItsRootMakesOneTileEach)
{
    // The answer decides whether the builder may list one tile per instance itself or has to
    // search for them, so anything but exactly one tile on the root must give false.
    EXPECT_TRUE(BoardDefSerializer::MakesOneTileEach(factory->ShapePrototype));
    EXPECT_FALSE(BoardDefSerializer::MakesOneTileEach(nullptr));
    EXPECT_FALSE(BoardDefSerializer::MakesOneTileEach(factory->PinPrefab)); // no tile at all

    Node* onChild = Node::Create("OnChild");
    Node::Create("Child", onChild)->AddComponent<BoardTile>();
    // One tile in all, but on a child: the count is right and the position is not.
    EXPECT_FALSE(BoardDefSerializer::MakesOneTileEach(onChild));

    Node* two = Node::Instantiate(*factory->ShapePrototype);
    two->SetActive(false);
    // The root keeps its tile and the child gains another, so each instance would bring two.
    two->GetChild(0)->AddComponent<BoardTile>();
    EXPECT_FALSE(BoardDefSerializer::MakesOneTileEach(two));
}

// A template holding a second tile on a child still builds, through the searching path: each
// instance brings two tiles.
TEST_F(BoardConstructionTest, ATemplateWithTwoTilesBuildsBoth)
{
    Node* holder = Node::Create("Holder");
    // The holder is switched off before the copy is placed under it, so the copy is never active
    // in the scene while it serves as a template.
    holder->SetActive(false);
    Node* twoTiles = Node::Instantiate(*factory->ShapePrototype, holder);
    // A type of its own lets the inner tiles form a separate group in the score.
    twoTiles->GetChild(0)->AddComponent<BoardTile>()->TileType = "Inner";
    factory->ShapePrototype = twoTiles;
    data::BoardDef def = GridDef(3, 1);
    Board* board = factory->Create(&def, nullptr, nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->BoardTiles().size(), 6u);
    EXPECT_EQ(board->PerfectScore, BoardFactory::CalculatePerfectScore(board));
    // Three squares and three inner tiles, none of them locked, add 3 - 1 each.
    EXPECT_EQ(board->PerfectScore, 2 + 2);
}

TEST_F(BoardConstructionTest, SerializeGivesBackTheDefinition)
{
    data::BoardDef def;
    def.Name = "Mixed";
    // Tri comes before Square on purpose: a result sorted by name would put them the other way
    // round and fail.
    def.Shapes = {{"Tri", {0.25f, 0, 0}, {{0, 0}, {1, 0}, {0, 1}}, 0},
                  {"Square", {}, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, 4}};
    // Every tile has a different turn, and 270 must come back as 270 rather than -90.
    def.Tiles = {{"Tri", {0, 0}, 0, false}, {"Square", {2, 0}, 90, true}, {"Tri", {0, 2}, 270, false},
                 {"Square", {2, 2}, 180, false}};
    def.Palette = data::Palette{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    def.ColorRect = {-1, -1, 4, 4};
    def.VoronoiNoise = 0.1f;
    def.name = "mixed";

    // The factory moves the board to be centred and re-cuts its colliders, the serializer alone
    // does not; both boards must read back to the same definition.
    for (bool throughFactory : {false, true}) {
        SCOPED_TRACE(throughFactory ? "built by the factory" : "deserialized");
        Board* board = throughFactory ? factory->Create(&def, nullptr, nullptr)
                                      : BoardDefSerializer::Deserialize(def, factory->ShapePrototype, false)
                                            ->GetComponent<Board>();
        // Set by hand so that the value is present on both boards, whichever way they were built.
        board->VoronoiNoise = def.VoronoiNoise;
        const data::BoardDef back = BoardDefSerializer::Serialize(board);
        EXPECT_EQ(back.Name, "Mixed");
        EXPECT_EQ(back.Shapes, def.Shapes);
        ASSERT_EQ(back.Tiles.size(), def.Tiles.size());
        // The board object sits centred on its bounds; tile positions are read in its own space.
        for (size_t i = 0; i < def.Tiles.size(); ++i) {
            EXPECT_EQ(back.Tiles[i].Shape, def.Tiles[i].Shape);
            // Positions and turns pass through node transforms, so they come back with rounding;
            // the shapes are compared exactly.
            EXPECT_NEAR(back.Tiles[i].Pos.x, def.Tiles[i].Pos.x, 1e-4);
            EXPECT_NEAR(back.Tiles[i].Pos.y, def.Tiles[i].Pos.y, 1e-4);
            EXPECT_NEAR(back.Tiles[i].Rot, def.Tiles[i].Rot, 1e-3);
            EXPECT_EQ(back.Tiles[i].Locked, def.Tiles[i].Locked);
        }
        EXPECT_EQ(back.Palette, def.Palette);
        EXPECT_EQ(back.ColorRect, def.ColorRect);
        EXPECT_FLOAT_EQ(back.VoronoiNoise, 0.1f);
        // The definition states no bounds of its own, so the built board is the reference.
        EXPECT_EQ(back.Bounds, board->Bounds);
    }
}

TEST_F(BoardConstructionTest, ToolConversions)
{
    data::BoardDef def = GridDef(3, 2);
    EXPECT_EQ(data::BoardDefTools::DefToJson(def), "");
    EXPECT_EQ(data::BoardDefTools::JsonToDef("{\"Name\":\"x\"}"), data::BoardDef{});

    Node* object = data::BoardDefTools::DefToBoard(def, factory->ShapePrototype, true);
    Board* board = object->GetComponent<Board>();
    // The helper node used while cutting must not be left behind in the scene.
    EXPECT_EQ(engine::SceneManager::FindNode("VoronoiContainer"), nullptr);
    const auto colliders = PlaceColliders(board);
    ASSERT_EQ(colliders.size(), 6u);
    double area = 0;
    for (auto* c : colliders) area += PathArea(WorldPath(c));
    // The six places together cover the 3 by 2 rectangle of the grid.
    EXPECT_NEAR(area, 6.0, 1e-3);
    for (BoardTile* tile : board->BoardTiles()) {
        ASSERT_NE(tile->TileCollider, nullptr);
        EXPECT_EQ(tile->TileCollider->SolvedBoardTile, tile);
        // Places made by the tools start switched off, just like those made by the factory.
        EXPECT_FALSE(tile->TileCollider->Collider->IsEnabled());
    }
    EXPECT_EQ(data::BoardDefTools::BoardToDef(board).Tiles.size(), 6u);
}

TEST(PolygonMesh2DTest, CentroidAndFillMesh)
{
    // This test does not use the fixture, so it empties the scene itself at both ends.
    engine::SceneManager::Reset();
    Node* shape = Node::Create("Shape");
    shape->AddComponent<engine::MeshRenderer>();
    auto* builder = shape->AddComponent<PolygonMesh2D>();

    builder->CalculateCenter({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(builder->CenterOfMass, Vector3(0.5f, 0.5f, 0));
    // Reversing the direction flips the sign of both the area and the weighted sums, which cancels
    // in the division.
    builder->CalculateCenter({{0, 1}, {1, 1}, {1, 0}, {0, 0}}); // clockwise: same centre
    EXPECT_EQ(builder->CenterOfMass, Vector3(0.5f, 0.5f, 0));

    // An L of three unit squares: centroid (5/6, 5/6).
    auto* collider = shape->AddComponent<engine::PolygonCollider2D>();
    // The lower two squares have area 2 and centre (1, 0.5), the upper one area 1 and centre (0.5,
    // 1.5). Weighted, x is (2 * 1 + 0.5) / 3 and y is (2 * 0.5 + 1.5) / 3, both 5/6.
    collider->SetPath(0, {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    builder->zPosition = -0.5f;
    builder->UpdateMesh(collider);
    EXPECT_NEAR(builder->CenterOfMass.x, 5.0f / 6, 1e-6);
    EXPECT_NEAR(builder->CenterOfMass.y, 5.0f / 6, 1e-6);
    auto mesh = shape->GetComponent<engine::MeshRenderer>()->sharedMesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 6);
    // A simple outline of n points splits into n - 2 triangles: 4 of them here, with three indices
    // each. No vertices are added, so the count stays at 6.
    EXPECT_EQ(mesh->triangles.size(), 12u);
    for (const auto& v : mesh->vertices) EXPECT_EQ(v.z, -0.5f);
    for (const auto& c : mesh->colors) EXPECT_EQ(c, engine::Color::white());

    // Each build gives a new mesh.
    builder->UpdateMesh(collider);
    // Even an unchanged outline gives a different mesh object, so whoever still uses the earlier
    // one does not see it change.
    EXPECT_NE(shape->GetComponent<engine::MeshRenderer>()->sharedMesh, mesh);
    engine::SceneManager::Reset();
}

} // namespace
} // namespace spectrel::game::testing
