#include "lib/game/tile_def_serializer.h"

#include <cmath>

#include "engine/physics2d/physics_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "lib/game/board_palette.h"
#include "lib/game/polygon_mesh_2d.h"
#include "lib/game/tile_templates.h"
#include "lib/game/tilemap_def.h"
#include "tests/lib/game/board_construction_fixture.h"

namespace spectrel::game::testing {
namespace {

using engine::Node;
using engine::Vector2;
using engine::Vector3;

// A tile template with the given outline; its mesh (and centroid) is built like an authored one.
Node* TileTemplate(const std::string& name, std::vector<Vector2> outline, Node* parent, Vector3 localPosition = {})
{
    Node* tile = TileTemplates::CreateShapePrototype(parent);
    tile->name = name;
    tile->SetLocalPosition(localPosition);
    auto* collider = tile->GetComponentInChildren<engine::PolygonCollider2D>(true);
    collider->SetPath(0, std::move(outline));
    tile->GetComponentInChildren<PolygonMesh2D>(true)->UpdateMesh(collider);
    return tile;
}

std::vector<Vector2> Square(float half, Vector2 c = {0, 0})
{
    return {{c.x - half, c.y - half}, {c.x + half, c.y - half}, {c.x + half, c.y + half}, {c.x - half, c.y + half}};
}

Vector3 DrawnCentroid(const BoardTile* tile)
{
    return tile->PolygonMesh2D->node()->TransformPoint(tile->PolygonMesh2D->CenterOfMass);
}

class TileDefSerializerTest : public BoardConstructionTest {
protected:
    void SetUp() override
    {
        BoardConstructionTest::SetUp();
        bindings = Node::Create("TileBindings");
        bindings->SetActive(false); // templates are never drawn or hit
        // A square whose outline is off its pivot: placing must still centre it on the cell.
        TileTemplate("Square", Square(0.45f, {0.2f, -0.1f}), bindings);
        // A motif of three triangles around the cell centre.
        Node* wedge = Node::Create("Wedge", bindings);
        TileTemplate("WedgeA", {{0, 0}, {0.5f, 0}, {0, 0.5f}}, wedge, {-0.3f, 0});
        TileTemplate("WedgeB", {{0, 0}, {0.5f, 0}, {0, 0.5f}}, wedge, {0.2f, 0});
        TileTemplate("WedgeC", {{0, 0}, {0.5f, 0}, {0, 0.5f}}, wedge, {0, -0.4f});
        factory->TileBindings = bindings;
    }

    static data::TilemapDef Grid(int w, int h, const std::string& id)
    {
        data::TilemapDef def;
        def.name = "tilemap_asset";
        def.Width = w;
        def.Height = h;
        std::vector<std::string> cells(def.CellCount());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) cells[x + 16 * y] = id;
        def.SetGridData(cells, {}, {});
        return def;
    }

    BoardTile* TileAtCell(Board* board, BoardTile* origin, int x, int y)
    {
        for (BoardTile* t : board->BoardTiles()) {
            const Vector3 d = t->node()->localPosition() - origin->node()->localPosition();
            if (std::fabs(d.x - x) < 1e-3f && std::fabs(d.y + y) < 1e-3f) return t;
        }
        return nullptr;
    }

    Node* bindings = nullptr;
};

TEST_F(TileDefSerializerTest, GridOfSingleTilesLocksOnlyTheCorners)
{
    data::TilemapDef def = Grid(5, 7, "Square");
    Board* board = factory->Create(&def, cache->BoardContainer, nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->ParentContainer->name, "tilemap_asset_Parent");
    ASSERT_EQ(board->BoardTiles().size(), 35u);
    EXPECT_EQ(board->PerfectScore, 30);

    BoardTile* first = board->BoardTiles()[0]; // cell (0, 0)
    for (auto [x, y, locked] : {std::tuple{0, 0, true}, {4, 0, true}, {0, 6, true}, {4, 6, true}, {0, 3, false},
                                {2, 0, false}, {2, 3, false}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        BoardTile* tile = TileAtCell(board, first, x, y);
        ASSERT_NE(tile, nullptr) << "cell (x, y) sits at (x, -y) from cell (0, 0)";
        EXPECT_EQ(tile->IsLocked, locked);
        EXPECT_EQ(tile->pinObject != nullptr, locked);
    }
    for (BoardTile* tile : board->BoardTiles()) {
        // The drawn centre lands on the tile's pivot, the cell point.
        const Vector3 c = DrawnCentroid(tile);
        EXPECT_NEAR(c.x, tile->node()->position().x, 1e-4);
        EXPECT_NEAR(c.y, tile->node()->position().y, 1e-4);
        EXPECT_EQ(tile->TileType, "Square");
        EXPECT_EQ(tile->SolvedPositionOnBoard, tile->node()->localPosition());
        ASSERT_NE(tile->TileCollider, nullptr);
        EXPECT_EQ(tile->TileCollider->node()->parent()->name, "ColliderContainer");
        EXPECT_FALSE(tile->TileCollider->Collider->IsEnabled());
    }
    // The tiles are centred in the parent container: the corner cells are symmetric about it.
    const Vector3 a = TileAtCell(board, first, 0, 0)->node()->position();
    const Vector3 b = TileAtCell(board, first, 4, 6)->node()->position();
    EXPECT_NEAR(a.x + b.x, 0, 1e-3);
    EXPECT_NEAR(a.y + b.y, 0, 1e-3);
    EXPECT_EQ(board->BoardPalette()->Palette(), TileDefSerializer::CreateFallbackPalette());

    // The hit regions were cut after the board was centred: each tile's centre still hits its own place.
    board->EnableBoardTileColliders(true);
    const int mask = engine::Physics2D::GetMask("BoardTileCollider");
    for (BoardTile* tile : board->BoardTiles()) {
        engine::PolygonCollider2D* hit = engine::Physics2D::OverlapPoint(tile->node()->position().xy(), mask);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->node()->GetComponent<BoardTileCollider>()->CurrentBoardTile, tile);
    }
}

TEST_F(TileDefSerializerTest, SingleTileCentroidLandsOnItsCellPointInEveryTurn)
{
    // The square's outline is off its pivot, so a turned cell would carry it off the cell point.
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE("quarter turns " + std::to_string(turn));
        data::TilemapDef def = Grid(3, 2, "Square");
        std::vector<int32_t> rotations(def.CellCount(), turn);
        def.SetGridData(std::vector<std::string>(def.CellCount(), "Square"), rotations, {});
        Node* object = TileDefSerializer::Deserialize(&def, bindings);
        ASSERT_NE(object, nullptr);
        Board* board = object->GetComponent<Board>();
        ASSERT_EQ(board->BoardTiles().size(), 6u);
        const Vector3 origin = object->position();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const Vector3 cell = origin + Vector3(float(x), float(-y), 0);
                int here = 0;
                for (BoardTile* tile : board->BoardTiles()) {
                    const Vector3 c = DrawnCentroid(tile);
                    if (std::fabs(c.x - cell.x) < 1e-4f && std::fabs(c.y - cell.y) < 1e-4f) ++here;
                }
                EXPECT_EQ(here, 1) << "cell " << x << "," << y;
            }
        Node::DestroyImmediate(object);
    }
}

TEST_F(TileDefSerializerTest, MotifPiecesKeepTheirPlacesAndHiddenBitsHideSingleCopies)
{
    data::TilemapDef def;
    def.Width = 3;
    def.Height = 1;
    def.Palette = data::Palette{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    std::vector<std::string> cells(def.CellCount());
    cells[0] = "Square";
    cells[1] = "wedge"; // bindings are found ignoring case
    cells[2] = " WEDGE ";
    std::vector<int32_t> masks(def.CellCount());
    masks[2] = 2; // hide only the second piece of the last motif
    std::vector<int32_t> rotations(def.CellCount());
    rotations[2] = 1; // one clockwise quarter turn
    def.SetGridData(cells, rotations, masks);

    Node* object = TileDefSerializer::Deserialize(&def, bindings);
    ASSERT_NE(object, nullptr);
    Board* board = object->GetComponent<Board>();
    EXPECT_EQ(board->BoardPalette()->Palette(), *def.Palette);
    const auto all = board->TileContainer->GetComponentsInChildren<BoardTile>(true);
    ASSERT_EQ(all.size(), 7u);
    ASSERT_EQ(board->BoardTiles().size(), 6u);
    int hidden = 0;
    for (BoardTile* t : all) {
        if (!t->IsHidden()) continue;
        ++hidden;
        EXPECT_EQ(t->node()->name, "WedgeB");
        EXPECT_FALSE(t->node()->activeSelf());
        // Its own collider stays with it, switched off: it has no place among the hit regions.
        ASSERT_NE(t->TileCollider, nullptr);
        EXPECT_TRUE(t->TileCollider->node()->IsChildOf(t->node()));
        EXPECT_FALSE(t->TileCollider->Collider->IsEnabled());
    }
    EXPECT_EQ(hidden, 1);

    // Piece centroids sit at the cell point plus their offsets inside the motif, turned with it.
    std::vector<BoardTile*> wedges;
    for (BoardTile* t : all)
        if (t->TileType.rfind("Wedge", 0) == 0) wedges.push_back(t);
    ASSERT_EQ(wedges.size(), 6u);
    const float third = 0.5f / 3; // centroid of the triangle from its corner
    const Vector2 offsets[3] = {{-0.3f + third, third}, {0.2f + third, third}, {third, -0.4f + third}};
    const Vector3 cell1 = DrawnCentroid(wedges[0]) - Vector3(offsets[0].x, offsets[0].y, 0);
    for (int k = 0; k < 3; ++k) {
        const Vector3 c = DrawnCentroid(wedges[k]);
        EXPECT_NEAR(c.x, cell1.x + offsets[k].x, 1e-4) << k;
        EXPECT_NEAR(c.y, cell1.y + offsets[k].y, 1e-4) << k;
        // Cell 2 is one unit right and turned clockwise: (ox, oy) becomes (oy, -ox).
        const Vector3 t = DrawnCentroid(wedges[3 + k]);
        EXPECT_NEAR(t.x, cell1.x + 1 + offsets[k].y, 1e-4) << k;
        EXPECT_NEAR(t.y, cell1.y - offsets[k].x, 1e-4) << k;
        EXPECT_NEAR(wedges[3 + k]->node()->eulerAngles().z, 270, 1e-3);
    }
    // Every visible tile got a place, and only the corner cells (0 and 2 of one row) are locked.
    for (BoardTile* t : board->BoardTiles()) {
        ASSERT_NE(t->TileCollider, nullptr);
        EXPECT_EQ(t->TileCollider->node()->parent()->name, "ColliderContainer");
    }
    EXPECT_TRUE(all[0]->IsLocked);
    EXPECT_FALSE(wedges[0]->IsLocked);
    EXPECT_TRUE(wedges[3]->IsLocked);
}

TEST_F(TileDefSerializerTest, PerfectScoreSkipsHiddenPieces)
{
    // 3 by 3 motifs: per piece type 5 movable copies (corners locked); the centre's second piece hidden.
    data::TilemapDef def = Grid(3, 3, "Wedge");
    def.SubtileHiddenBitmasks[1 + 16 * 1] = 2;
    Board* board = factory->Create(&def, nullptr, nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->PerfectScore, 4 + 3 + 4);
    EXPECT_EQ(BoardFactory::CalculatePerfectScore(board), 11);
    EXPECT_EQ(board->BoardTilesByType().at("WedgeB").size(), 4u);
}

TEST_F(TileDefSerializerTest, NothingToPlace)
{
    data::TilemapDef def = Grid(2, 2, "Unknown");
    engine::Log::ClearCaptured();
    Node* object = TileDefSerializer::Deserialize(&def, bindings);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->GetComponent<Board>()->BoardTiles().empty());
    EXPECT_TRUE(engine::Log::CapturedContains("[TileDefSerializer] No tiles were placed."));

    // A holder without named children gives a bare board: no tiles, no colliders, no warning.
    Node* empty = Node::Create("Empty");
    Node::Create("  ", empty);
    engine::Log::ClearCaptured();
    data::TilemapDef def2 = Grid(2, 2, "Square");
    def2.name = "";
    Node* bare = TileDefSerializer::Deserialize(&def2, empty);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->name, "TilemapBoard");
    EXPECT_EQ(bare->Find("ColliderContainer"), nullptr);
    EXPECT_NE(bare->Find("Palette"), nullptr);
    EXPECT_FALSE(engine::Log::CapturedContains("No tiles"));

    EXPECT_EQ(TileDefSerializer::Deserialize(nullptr, bindings), nullptr);
    EXPECT_EQ(TileDefSerializer::Deserialize(&def2, nullptr), nullptr);
    factory->TileBindings = nullptr;
    EXPECT_EQ(factory->Create(&def2, nullptr, nullptr), nullptr);
}

TEST_F(TileDefSerializerTest, SmallHelpers)
{
    EXPECT_EQ(TileDefSerializer::NormalizeQuarterTurns(-1), 3);
    EXPECT_EQ(TileDefSerializer::NormalizeQuarterTurns(4), 0);
    EXPECT_TRUE(TileDefSerializer::IsCorner(4, 6, 5, 7));
    EXPECT_FALSE(TileDefSerializer::IsCorner(0, 3, 5, 7));
    const auto index = TileDefSerializer::BuildBindingsIndex(bindings);
    EXPECT_EQ(index.size(), 2u);
    EXPECT_TRUE(index.count("wedge"));
    TileDefSerializer::ApplySolvedPose(nullptr); // no effect, no crash
    EXPECT_EQ(TileDefSerializer::PrepareTile(Node::Create("NoTile"), nullptr, nullptr, false), nullptr);
}

} // namespace
} // namespace spectrel::game::testing
