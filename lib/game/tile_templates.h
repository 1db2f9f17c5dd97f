#pragma once
// The templates boards are built from, made in code: the polygon tile and the pin of a locked tile.
// Build them under an inactive holder so the templates themselves neither draw nor wake;
// Node::Instantiate of a template then gives a live copy.

namespace engine {
class Node;
}

namespace spectrel::game {

class TileTemplates {
public:
    // Root "ShapePrototype": BoardTile + outline LineRenderer; child "Shape": MeshRenderer + PolygonMesh2D;
    // child "Collider": PolygonCollider2D + BoardTileCollider on the layer "BoardTileCollider".
    static engine::Node* CreateShapePrototype(engine::Node* holder);
    // Root "Pin": a round marker (SpriteRenderer with a procedural dark disc and light rim), 18 units across at scale 1,
    // so the board's pin scale (board width / 700) makes it about 1/40 of the board wide.
    static engine::Node* CreatePinPrefab(engine::Node* holder);
    // Diameter of the pin at scale 1, in world units.
    static constexpr float PinDiameter = 18;
};

} // namespace spectrel::game
