/*
 * Builds two node trees in code: a polygon tile and a round pin. The tile tree carries the
 * components that board building later looks up on its copies, with the outline and the hit region
 * switched off. The pin's picture is computed pixel by pixel and wrapped in a sprite scaled to
 * PinDiameter.
 */
#include "lib/game/tile_templates.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/polygon_mesh_2d.h"

namespace spectrel::game {

using engine::Node;

Node* TileTemplates::CreateShapePrototype(Node* holder)
{
    Node* root = Node::Create("ShapePrototype", holder);
    root->AddComponent<BoardTile>();
    auto* outline = root->AddComponent<engine::LineRenderer>();
    outline->loop = true;
    outline->SetColor({0.2f, 0.2f, 0.2f, 1});
    outline->SetEnabled(false);

    Node* shape = Node::Create("Shape", root);
    // The fill is the collider's outline in order (PolygonMesh2D), so it can have a smooth edge.
    shape->AddComponent<engine::MeshRenderer>()->softEdge = true;
    shape->AddComponent<PolygonMesh2D>();

    Node* colliderNode = Node::Create("Collider", root);
    colliderNode->layer = engine::Layers::Define("BoardTileCollider");
    auto* collider = colliderNode->AddComponent<engine::PolygonCollider2D>();
    // Built boards start with their hit regions off; copies that start off never churn the queries.
    collider->SetEnabled(false);
    auto* place = colliderNode->AddComponent<BoardTileCollider>();
    // Wired here so that PrepareTile need not search the node for the polygon collider.
    place->Collider = collider;
    return root;
}

namespace {

// A dark head with a light rim, anti-aliased, readable on any gradient; RGBA rows top to bottom.
std::vector<uint8_t> PinPixels(int size)
{
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 0);
    // For size 64 the centre is 31.5, the outer radius 31 and the inner one about 24.2. A pixel at
    // radius 10 is dark and opaque (grey 41), one at 28 is light rim (245), and one at 31 has half
    // coverage, so alpha 128.
    const float c = (size - 1) * 0.5f, outer = size * 0.5f - 1, inner = outer * 0.78f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float r = std::hypot(x - c, y - c);
            const float coverage = std::clamp(outer - r + 0.5f, 0.0f, 1.0f);
            const float head = std::clamp(inner - r + 0.5f, 0.0f, 1.0f);
            const float grey = 0.96f + (0.16f - 0.96f) * head;
            uint8_t* px = &rgba[(size_t(y) * size + x) * 4];
            px[0] = px[1] = uint8_t(std::lround(grey * 255));
            px[2] = uint8_t(std::lround(std::min(1.0f, grey + 0.02f) * 255));
            px[3] = uint8_t(std::lround(coverage * 255));
        }
    return rgba;
}

} // namespace

Node* TileTemplates::CreatePinPrefab(Node* holder)
{
    constexpr int size = 64;
    Node* root = Node::Create("Pin", holder);
    auto* renderer = root->AddComponent<engine::SpriteRenderer>();
    auto texture = engine::Texture::FromPixels(size, size, PinPixels(size));
    if (texture) {
        texture->name = "Pin";
        // The second argument is pixels per unit: 64 / 18, about 3.56, makes the 64 pixels span 18
        // units. Without a texture the pin is still returned, just with no sprite.
        renderer->sprite = engine::Sprite::Create(texture, float(size) / PinDiameter);
    }
    renderer->size = {PinDiameter, PinDiameter};
    return root;
}

} // namespace spectrel::game
