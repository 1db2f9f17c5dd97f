/*
 * Finds where boards appear in the window and whether a text has something opaque behind it.
 * BoardsDump walks the active scene tree for boards, projects the mesh corners of their tiles
 * through the main camera and reports one clipped box per board. IsBacked searches the same tree
 * for an opaque image under a text's centre, and DrawOrderKey decides which of two nodes is drawn
 * first. Nothing is kept between calls, so a result describes only the moment it was taken.
 */
#include "game/debug/layout_dump.h"

#include <algorithm>

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "lib/game/board.h"
#include "lib/game/board_tile.h"

namespace vantor::debug {

namespace {

using engine::Node;

void CollectBoards(const Node* root, std::vector<spectrel::game::Board*>& out)
{
    if (!root || !root->activeInHierarchy()) return;
    if (auto* board = root->GetComponent<spectrel::game::Board>()) out.push_back(board);
    for (const auto& child : root->children()) CollectBoards(child.get(), out);
}

// The drawn meshes under a tile, their corners in window pixels, folded into [lo, hi].
void Enclose(const Node* node, const engine::Camera& camera, engine::Vector2& lo, engine::Vector2& hi, bool& any)
{
    if (!node->activeInHierarchy()) return;
    if (const auto* renderer = node->GetComponent<engine::MeshRenderer>();
        renderer && renderer->IsEnabled() && renderer->sharedMesh && renderer->sharedMesh->vertexCount() > 0) {
        const engine::Bounds b = renderer->sharedMesh->bounds();
        for (int corner = 0; corner < 4; ++corner) {
            // Bit 0 of corner picks the x side and bit 1 the y side: 0 gives (min, min), 1 (max,
            // min), 2 (min, max), 3 (max, max). The mesh is treated as flat, at z 0.
            const engine::Vector3 local{corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y, 0};
            const engine::Vector3 screen = camera.WorldToScreenPoint(node->TransformPoint(local));
            // Screen points have y up, window pixels y down: on a window 720 high, y 700 becomes
            // 20.
            const engine::Vector2 p{screen.x, float(engine::Screen::height()) - screen.y};
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            any = true;
        }
    }
    for (const auto& child : node->children()) Enclose(child.get(), camera, lo, hi, any);
}

// Opaque images under `point` (screen pixels, y up) drawn before `key`.
bool OpaqueUnder(const Node* node, engine::Vector2 point, const std::vector<int>& key)
{
    if (!node->activeInHierarchy()) return false;
    if (const auto* image = node->GetComponent<engine::Image>(); image && image->IsEnabled()) {
        const auto* rect = node->GetComponent<engine::RectTransform>();
        // Fading groups count too: an image of alpha 1 in a group at 0.5 comes to 0.5 and hides
        // nothing.
        const float alpha = image->color.a * engine::CanvasGroup::EffectiveAlpha(node);
        if (rect && alpha >= 0.99f && rect->ContainsScreenPoint(point) && DrawOrderKey(node) < key) return true;
    }
    for (const auto& child : node->children())
        if (OpaqueUnder(child.get(), point, key)) return true;
    return false;
}

} // namespace

std::vector<int> DrawOrderKey(const Node* node)
{
    std::vector<int> path;
    const Node* canvasNode = nullptr;
    for (const Node* n = node; n; n = n->parent()) {
        // Overwritten on the way up, so the outermost canvas wins.
        if (n->GetComponent<engine::Canvas>()) canvasNode = n;
        if (n->parent()) {
            path.push_back(n->GetSiblingIndex());
        } else {
            // A root has no parent to give it a sibling index; its place in the scene's root list
            // stands in.
            const auto& roots = engine::SceneManager::Roots();
            for (size_t i = 0; i < roots.size(); ++i)
                if (roots[i].get() == n) path.push_back(int(i));
        }
    }
    std::reverse(path.begin(), path.end());
    // Stays -1 for a node under no active canvas, which sorts it before those on one. Keys compare
    // element by element, so a parent's {0, 2} comes before its child's {0, 2, 1}.
    int canvasPlace = -1;
    const auto canvases = engine::Canvas::ActiveCanvases();
    for (size_t i = 0; i < canvases.size(); ++i)
        if (canvases[i]->node() == canvasNode) canvasPlace = int(i);
    path.insert(path.begin(), canvasPlace);
    return path;
}

bool IsBacked(const Node* textNode, const engine::Rect& window)
{
    const engine::Vector2 centre{window.x + window.width / 2, float(engine::Screen::height()) - (window.y + window.height / 2)};
    const std::vector<int> key = DrawOrderKey(textNode);
    for (const auto& root : engine::SceneManager::Roots())
        if (OpaqueUnder(root.get(), centre, key)) return true;
    return false;
}

nlohmann::ordered_json BoardsDump()
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return out;
    std::vector<spectrel::game::Board*> boards;
    for (const auto& root : engine::SceneManager::Roots()) CollectBoards(root.get(), boards);
    for (auto* board : boards) {
        // Starts inside out, so the first corner replaces both ends.
        engine::Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        int showing = 0;
        for (const auto* tile : board->BoardTiles()) {
            bool any = false;
            Enclose(tile->node(), *camera, lo, hi, any);
            showing += any;
        }
        // Only what the window shows.
        lo = {std::max(lo.x, 0.0f), std::max(lo.y, 0.0f)};
        hi = {std::min(hi.x, float(engine::Screen::width())), std::min(hi.y, float(engine::Screen::height()))};
        // A board wholly outside turns inside out when clipped: x from 1300 to 1500 on a window
        // 1280 wide leaves lo 1300 and hi 1280.
        if (showing == 0 || hi.x <= lo.x || hi.y <= lo.y) continue;
        out.push_back({{"name", board->node()->name}, {"x", lo.x}, {"y", lo.y}, {"w", hi.x - lo.x}, {"h", hi.y - lo.y},
                       {"tiles", showing}});
    }
    return out;
}

} // namespace vantor::debug
