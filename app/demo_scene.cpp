/*
 * Builds a small scene of four gradient polygons that drift and turn above a spinning ring sprite,
 * with two labels on a canvas. Each entry of the Polygons table becomes a node with a filled mesh
 * and an outline, both shaped by Ring so that their edges coincide, and is then handed to Animate.
 * The tweens loop without end, so the nodes keep moving after BuildDemoScene has returned.
 */
#include "app/demo_scene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/tween/sequence.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace vantor::demo {

using namespace engine;

namespace {

// Corners run counterclockwise from the top, and the first is not repeated at the end, so callers
// close the shape themselves. Four sides give 90, 180, 270 and 360 degrees, a square standing on
// its tip.
std::vector<Vector3> Ring(int sides, float radius)
{
    std::vector<Vector3> points;
    for (int i = 0; i < sides; ++i) {
        float angle = Pi * 0.5f + 2.0f * Pi * float(i) / float(sides);
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
    }
    return points;
}

// A fan around the centre; every vertex takes the gradient colour of where it sits at home.
std::shared_ptr<Mesh> PolygonMesh(const DemoPolygon& p)
{
    auto mesh = std::make_shared<Mesh>();
    // Vertex 0 is the centre and the ring takes 1 to sides, which the triangle indices rely on.
    // Vertices stay local to the node; only the colour lookup adds the home position.
    mesh->vertices.push_back({0, 0, 0});
    mesh->colors.push_back(GradientAt(BoardU(p.x), BoardV(p.y)));
    for (Vector3 v : Ring(p.sides, p.radius)) {
        mesh->vertices.push_back(v);
        mesh->colors.push_back(GradientAt(BoardU(p.x + v.x), BoardV(p.y + v.y)));
    }
    for (int i = 0; i < p.sides; ++i) {
        mesh->triangles.push_back(0);
        mesh->triangles.push_back(1 + i);
        // The modulo closes the fan: with six sides the last triangle is 0, 6, 1.
        mesh->triangles.push_back(1 + (i + 1) % p.sides);
    }
    return mesh;
}

// A soft ring of the four corner colours around a clear middle.
std::shared_ptr<Texture> RingTexture(int size)
{
    std::vector<uint8_t> rgba(size_t(size * size * 4));
    // For size 128 the centre is 63.5, so dx and dy span exactly -1 to 1. The size must be at
    // least 2, because c is a divisor.
    float c = (float(size) - 1) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (float(x) - c) / c, dy = (c - float(y)) / c;
            float r = std::sqrt(dx * dx + dy * dy);
            // Opacity peaks at radius 0.72 and falls to zero at 0.5 and 0.94, so the texture is
            // clear before its edge. The cubic then softens the ramp: 0.25 becomes about 0.16.
            float alpha = Mathf::Clamp01(1.0f - std::fabs(r - 0.72f) / 0.22f);
            alpha = alpha * alpha * (3 - 2 * alpha);
            Color col = GradientAt(dx * 0.5f + 0.5f, dy * 0.5f + 0.5f);
            uint8_t* px = &rgba[size_t((y * size + x) * 4)];
            px[0] = uint8_t(col.r * 255);
            px[1] = uint8_t(col.g * 255);
            px[2] = uint8_t(col.b * 255);
            px[3] = uint8_t(alpha * 255);
        }
    }
    return Texture::FromPixels(size, size, rgba);
}

// Drifts, turns and breathes, then plays back the other way.
void Animate(Node* node, int index)
{
    // The node must already stand at its home position, since the drift is measured from it: the
    // first polygon goes from (-1.2, 1.1) to (-1.45, 1.35).
    Vector3 home = node->localPosition();
    // Left polygons drift left, right ones right, the top row up and the bottom row down: never into each other.
    float dir = index % 2 == 0 ? -1.0f : 1.0f;
    Vector3 away = home + Vector3(0.25f * dir, 0.25f * (index < 2 ? 1.0f : -1.0f), 0);
    // The turn is joined to the move and shares its 1.4 s; the two scale steps follow. The opening
    // wait grows by 0.15 s per polygon, so they do not move in step.
    Sequence::Create()
        .AppendInterval(0.15f * float(index))
        .Append(Tween::LocalMove(node, away, 1.4f).SetEase(Ease::InOutSine))
        .Join(Tween::LocalRotate(node, Vector3(0, 0, 60.0f * dir), 1.4f).SetEase(Ease::InOutSine))
        .Append(Tween::Scale(node, 1.12f, 0.5f).SetEase(Ease::OutSine))
        .Append(Tween::Scale(node, 1.0f, 0.5f).SetEase(Ease::InSine))
        .SetLoops(-1, LoopType::Yoyo)
        .SetTarget(node);
}

Label* AddLabel(Node* canvas, const char* name, const char* text, float fontSize, float y, float height)
{
    Node* node = Node::Create(name, canvas);
    auto* label = node->AddComponent<Label>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = TextColor;
    label->alignment = TextAnchor::MiddleCenter;
    auto* rect = label->rectTransform();
    // Both anchors lie on the parent's top edge and span its width, so a zero width delta means
    // full width and a negative y goes down. With the pivot in the middle, the title at -230 and
    // 200 high covers 130 to 330 below the top.
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = {0, height};
    rect->SetAnchoredPosition({0, y});
    return label;
}

} // namespace

void BuildDemoScene()
{
    Node* cameraNode = Node::Create("Main Camera");
    cameraNode->SetLocalPosition({0, 0, -10});
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 4.8f;
    camera->backgroundColor = Background;
    Camera::SetMain(camera);

    Node* board = Node::Create("Board");
    // Animate derives its directions from this count, so the table must keep its order: left
    // before right, top row first.
    int index = 0;
    for (const DemoPolygon& p : Polygons) {
        Node* node = Node::Create("Polygon" + std::to_string(p.sides), board);
        node->SetLocalPosition({p.x, p.y, 0});
        node->AddComponent<MeshRenderer>()->sharedMesh = PolygonMesh(p);
        auto* outline = node->AddComponent<LineRenderer>();
        outline->positions = Ring(p.sides, p.radius);
        // Ring leaves the last edge open; the loop flag draws it.
        outline->loop = true;
        outline->SetWidth(0.045f);
        outline->SetColor(Color(0.96f, 0.96f, 0.98f, 0.9f));
        outline->sortingOrder = 1;
        Animate(node, index++);
    }

    Node* spriteNode = Node::Create("Ring", board);
    spriteNode->SetLocalPosition({0, -3.55f, 0});
    auto* sprite = spriteNode->AddComponent<SpriteRenderer>();
    sprite->sprite = Sprite::Create(RingTexture(128), 100);
    sprite->size = {1.3f, 1.3f};
    // Linear easing keeps the ring at a steady 60 degrees a second, with no slowing where one turn
    // meets the next.
    Tween::LocalRotate(spriteNode, Vector3(0, 0, -360), 6.0f).SetEase(Ease::Linear).SetLoops(-1).SetTarget(spriteNode);

    Node* canvasNode = Node::Create("Canvas");
    canvasNode->AddComponent<Canvas>();
    canvasNode->AddComponent<CanvasScaler>();
    canvasNode->AddComponent<RectTransform>();
    AddLabel(canvasNode, "Title", "Vantor", 150, -230, 200);
    AddLabel(canvasNode, "Subtitle", "色のパズル", 72, -380, 110);
}

} // namespace vantor::demo
