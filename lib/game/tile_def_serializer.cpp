/*
 * Turns a tilemap definition and a holder of template nodes into a board node filled with tiles.
 * Deserialize indexes the templates by normalised name, walks the used grid, and has PlaceBinding
 * copy the matching template for each cell. A copy goes through CreateTile and PrepareTile, is
 * then shifted so that its drawn centroid lands on the target point, and finally has that pose
 * recorded as its solved one. Only after the tiles exist does Deserialize collect them, measure
 * the bounds, centre the board and move the colliders into a container of their own, because each
 * of those steps reads the result of an earlier one.
 */
#include "lib/game/tile_def_serializer.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/scene/node.h"
#include "lib/game/board.h"
#include "lib/game/board_def_serializer.h"
#include "lib/game/board_palette.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/board_voronoi_builder.h"
#include "lib/game/polygon_mesh_2d.h"
#include "lib/game/tilemap_def.h"
#include "lib/utils/blank_text.h"

namespace spectrel::game {

using engine::Node;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

using utils::IsBlank;

// Makes the key used on both sides of the binding lookup, so " Oak " and "oak" meet at "oak". Text
// of whitespace alone gives an empty string. The unsigned char casts matter because the ctype
// functions are undefined for negative char values.
std::string TrimLower(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    std::string out = s.substr(b, e - b);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The world point of the tile's drawn centroid (its pivot without a mesh builder).
Vector3 Centroid(const BoardTile* tile)
{
    if (tile->PolygonMesh2D) return tile->PolygonMesh2D->node()->TransformPoint(tile->PolygonMesh2D->CenterOfMass);
    return tile->node()->position();
}

// Shifts the node in world space and leaves z alone, so centring a tile does not change its depth.
void MoveXY(Node* node, Vector2 delta)
{
    const Vector3 p = node->position();
    node->SetPosition({p.x + delta.x, p.y + delta.y, p.z});
}

} // namespace

Node* TileDefSerializer::Deserialize(data::TilemapDef* tileDef, Node* tileBindings, const Node*)
{
    return Deserialize(tileDef, tileBindings);
}

Node* TileDefSerializer::Deserialize(data::TilemapDef* tileDef, Node* tileBindings)
{
    if (!tileDef || !tileBindings) return nullptr;
    // Clamps Width and Height and sizes the cell arrays before the loops below read them.
    tileDef->EnsureCapacity();

    Node* boardObject = Node::Create(IsBlank(tileDef->name) ? std::string("TilemapBoard") : tileDef->name);
    Board* board = boardObject->AddComponent<Board>();
    board->TileContainer = Node::Create("TileContainer", boardObject);
    board->ParentContainer = boardObject; // the factory gives it a real parent
    Node* paletteObject = Node::Create("Palette", boardObject);
    BoardPalette* palette = paletteObject->AddComponent<BoardPalette>();
    palette->SetPalette(tileDef->Palette ? *tileDef->Palette : CreateFallbackPalette());

    const auto bindings = BuildBindingsIndex(tileBindings);
    // With no usable template the caller still gets a board with its tile container and palette,
    // but none of the later steps run on it.
    if (bindings.empty()) return boardObject;

    int placed = 0;
    for (int y = 0; y < tileDef->Height; ++y)
        for (int x = 0; x < tileDef->Width; ++x) {
            // Rows are MaxWidth apart in storage, not Width: with MaxWidth 16, cell (2, 3) is
            // index 50 however narrow the used area is.
            const int index = x + tileDef->MaxWidth * y;
            const std::string id = tileDef->GetCellId(index);
            // The same empty markers as in SetGridData, tested again because UsedTileIds is public
            // and may be filled without it.
            if (IsBlank(id) || id == "?" || id == "-1") continue;
            // UsedTileIds keeps the case of its ids, so the id is normalised here just as the
            // template names were. An id without a template leaves its cell empty.
            auto found = bindings.find(TrimLower(id));
            if (found == bindings.end()) continue;
            PlaceBinding(board, found->second, x, y, 90.0f * float(tileDef->GetRotation(index) & 3), tileDef->Width,
                         tileDef->Height, tileDef->GetSubtileHiddenBitmask(index));
            ++placed;
        }

    // Must come before the bounds and the collider container, since the latter walks the board's
    // tile list.
    board->RecalculateBoardTiles();
    board->UpdateBounds();
    // Moves the board by minus the centre of its bounds: a centre of (2, -3) gives the local
    // position (-2, 3, 0).
    boardObject->SetLocalPosition({-board->Bounds.center.x, -board->Bounds.center.y, 0});
    CreateSolvedColliderContainer(board);
    BoardVoronoiBuilder::Apply(board, tileDef->VoronoiNoise);
    if (BoardPalette* p = board->BoardPalette()) {
        p->AutoSetColorRect();
        p->UpdateColors();
    }
    board->EnableBoardTileColliders(false);
    board->InitTiles();
    if (placed == 0) engine::Log::Warning("[TileDefSerializer] No tiles were placed.");
    return boardObject;
}

data::Palette TileDefSerializer::CreateFallbackPalette()
{
    data::Palette p;
    p.Color1 = {0.95f, 0.58f, 0.58f, 1};
    p.Color2 = {0.98f, 0.84f, 0.52f, 1};
    p.Color3 = {0.49f, 0.78f, 0.84f, 1};
    p.Color4 = {0.70f, 0.58f, 0.90f, 1};
    return p;
}

// The pointers are borrowed from the holder's children, so the index is good only while the holder
// keeps them.
std::unordered_map<std::string, Node*> TileDefSerializer::BuildBindingsIndex(const Node* tileBindings)
{
    std::unordered_map<std::string, Node*> index;
    if (!tileBindings) return index;
    for (const auto& child : tileBindings->children()) {
        if (!child || child->IsDestroyed() || IsBlank(child->name)) continue;
        index[TrimLower(child->name)] = child.get();
    }
    return index;
}

// The order of the children is kept, and it gives each piece its number k in the hidden mask. An
// empty result tells PlaceBinding to treat the binding itself as the tile.
std::vector<const Node*> TileDefSerializer::Pieces(const Node* binding)
{
    std::vector<const Node*> pieces;
    if (!binding) return pieces;
    for (const auto& child : binding->children())
        if (child && !child->IsDestroyed() && child->GetComponent<BoardTile>()) pieces.push_back(child.get());
    return pieces;
}

// In a 5 by 7 grid this holds for (0, 0), (4, 0), (0, 6) and (4, 6). In a grid one cell wide the
// two sides coincide, leaving just the top and bottom cells.
bool TileDefSerializer::IsCorner(int x, int y, int width, int height)
{
    return (x == 0 || x == width - 1) && (y == 0 || y == height - 1);
}

// A binding with pieces is placed piece by piece, otherwise as one tile. Grid y grows downwards
// while world y grows upwards, hence the minus on y throughout.
void TileDefSerializer::PlaceBinding(Board* board, const Node* binding, int x, int y, float rotationDegrees, int width,
                                     int height, int subtileHiddenBitmask)
{
    if (!board || !binding) return;
    const bool locked = IsCorner(x, y, width, height);
    const std::vector<const Node*> pieces = Pieces(binding);
    std::vector<Vector2> offsets;
    for (const Node* piece : pieces) offsets.push_back(MeasureVisualCenterOffset(board, piece));

    const Vector3 origin = board->node()->position();
    if (pieces.empty()) {
        BoardTile* tile = CreateTile(board, binding, float(x), float(-y), rotationDegrees, (subtileHiddenBitmask & 1) != 0);
        if (!tile) return;
        // Preparing the tile moved its pivot onto its centroid; the centroid is what must land on
        // the cell point, whatever the turn of the cell.
        const Vector3 c = Centroid(tile);
        MoveXY(tile->node(), {origin.x + float(x) - c.x, origin.y - float(y) - c.y});
        ApplySolvedPose(tile);
        tile->IsLocked = locked;
        return;
    }
    // Pieces keep their places inside the motif, turned with it (clockwise on screen).
    const Quaternion r = Quaternion::Euler(0, 0, -rotationDegrees);
    // With the board at the origin, a piece at offset (1, 0) in cell (2, 3) turned by 90 degrees
    // gets the turned offset (0, -1) and so the target (2, -4).
    for (size_t k = 0; k < pieces.size(); ++k) {
        // A mask of 5 hides pieces 0 and 2. Shifting a 32-bit value by 32 or more is undefined, so
        // pieces from number 32 on are not hidden by the mask; the unsigned cast keeps bit 31
        // usable.
        const bool hidden = k < 32 && ((uint32_t(subtileHiddenBitmask) >> k) & 1u);
        BoardTile* tile = CreateTile(board, pieces[k], 0, 0, rotationDegrees, hidden);
        if (!tile) continue;
        const Vector3 c = Centroid(tile);
        const Vector3 turned = r * Vector3(offsets[k].x, offsets[k].y, 0);
        const Vector2 target(origin.x + float(x) + turned.x, origin.y - float(y) + turned.y);
        MoveXY(tile->node(), {target.x - c.x, target.y - c.y});
        // CreateTile recorded the pose before the shift, so it has to be recorded again here.
        ApplySolvedPose(tile);
        tile->IsLocked = locked;
    }
}

// Prepares a throwaway copy at the board's position to learn how far its centroid lies from its
// pivot, then adds the piece's place within the binding. The cell's turn is left out; PlaceBinding
// applies it to the result.
Vector2 TileDefSerializer::MeasureVisualCenterOffset(Board* board, const Node* piece)
{
    if (!board || !piece) return {};
    const Vector3 origin = board->node()->position();
    Node* copy = Node::Instantiate(*piece);
    copy->SetPosition(origin);
    copy->SetActive(true);
    Vector3 centroid = copy->position();
    if (BoardTile* tile = PrepareTile(copy, piece, nullptr, false)) centroid = Centroid(tile);
    const Vector3 local = piece->localPosition();
    Node::DestroyImmediate(copy);
    return {centroid.x - origin.x + local.x, centroid.y - origin.y + local.y};
}

// Copies the template, turns it and hands it to PrepareTile. A template without a BoardTile gives
// null, and the copy is destroyed so that nothing stays in the container.
BoardTile* TileDefSerializer::CreateTile(Board* board, const Node* sourceTile, float x, float y, float angleDegrees,
                                         bool forceHidden)
{
    if (!board || !sourceTile) return nullptr;
    Node* instance = Node::Instantiate(*sourceTile);
    const Vector3 origin = board->node()->position();
    instance->SetPosition({origin.x + x, origin.y + y, origin.z});
    // Multiplying from the left adds the cell's turn on top of the template's own rotation. The
    // sign is negative because cell angles run clockwise.
    instance->SetRotation(Quaternion::Euler(0, 0, -angleDegrees) * instance->rotation());
    instance->SetParent(board->TileContainer, true);
    instance->SetActive(true);
    BoardTile* tile = PrepareTile(instance, sourceTile, board, forceHidden);
    if (!tile) {
        Node::DestroyImmediate(instance);
        return nullptr;
    }
    ApplySolvedPose(tile);
    return tile;
}

// Makes the current and solved poses equal, in local terms. Call it after the last move of a tile,
// or the solved pose will point at the old place.
void TileDefSerializer::ApplySolvedPose(BoardTile* tile)
{
    if (!tile) return;
    tile->CurrentPositionOnBoard = tile->SolvedPositionOnBoard = tile->node()->localPosition();
    tile->CurrentRotationOnBoard = tile->SolvedRotationOnBoard = tile->node()->localRotation();
}

BoardTile* TileDefSerializer::PrepareTile(Node* tileObject, const Node* sourceTile, Board* board, bool forceHidden)
{
    if (!tileObject) return nullptr;
    BoardTile* tile = tileObject->GetComponent<BoardTile>();
    if (!tile) return nullptr;
    const BoardTile* source = sourceTile ? sourceTile->GetComponent<BoardTile>() : nullptr;
    // The template's own type wins when set; otherwise its node name serves as the type.
    tile->TileType = source && !source->TileType.empty() ? source->TileType : (sourceTile ? sourceTile->name : tileObject->name);
    tile->ParentBoard = board;
    const bool hidden = forceHidden || (source && source->IsHidden());
    tile->SetIsHidden(hidden);
    // A locked template does not pass its lock on; PlaceBinding sets the lock afterwards from the
    // cell's position.
    tile->IsLocked = false;

    tile->Recenter();
    tile->UpdateLine();
    tile->SharedMesh.reset();
    tile->RebuildFromMesh();
    tile->Paint(false);
    if (sourceTile) tileObject->name = sourceTile->name;
    if (hidden) {
        tile->ShowFill(false);
        tile->ShowOutline(false);
    }

    if (BoardTileCollider* collider = tileObject->GetComponentInChildren<BoardTileCollider>(true)) {
        if (!collider->Collider) collider->Collider = collider->node()->GetComponent<engine::PolygonCollider2D>();
        collider->node()->layer = BoardDefSerializer::ColliderLayer();
        collider->SolvedBoardTile = collider->CurrentBoardTile = tile;
        tile->SolvedTileCollider = collider;
        tile->LinkCollider(collider);
        if (hidden && collider->Collider) collider->Collider->SetEnabled(false);
    }
    // Comes last, after the collider below the tile has been found and linked.
    if (hidden) tileObject->SetActive(false);
    return tile;
}

// Moves the colliders out from under their tiles, so tile and collider can then be transformed
// separately. From there on the links set here connect the two, as a search below the tile no
// longer finds a collider that sat on a child node.
void TileDefSerializer::CreateSolvedColliderContainer(Board* board)
{
    if (!board) return;
    Node* container = Node::Create("ColliderContainer", board->node());
    const int layer = BoardDefSerializer::ColliderLayer();
    for (BoardTile* tile : board->BoardTiles()) {
        BoardTileCollider* collider = tile->node()->GetComponentInChildren<BoardTileCollider>(true);
        if (!collider) continue;
        collider->node()->SetParent(container, true);
        collider->node()->layer = layer;
        collider->SolvedBoardTile = tile;
        tile->SolvedTileCollider = collider;
        tile->LinkCollider(collider);
    }
}

} // namespace spectrel::game
