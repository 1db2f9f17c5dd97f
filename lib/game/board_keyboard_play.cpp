#include "lib/game/board_keyboard_play.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/nearest_in_direction.h"
#include "engine/input/input.h"
#include "engine/ui/keyboard_focus.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/node.h"
#include "lib/game/board.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/board_tile.h"
#include "lib/game/game_manager.h"
#include "lib/ui/style_manager.h"

namespace spectrel::game {

namespace {
// The keyboard's taps come as their own finger, apart from the mouse and the test driver.
constexpr int64_t KeyboardFinger = 77;

std::vector<BoardTile*> MovableTiles()
{
    std::vector<BoardTile*> out;
    auto* manager = GameManager::Instance();
    if (!manager || !manager->CurrentBoard) return out;
    for (BoardTile* tile : manager->CurrentBoard->BoardTiles())
        if (!tile->IsLocked && !tile->IsHidden()) out.push_back(tile);
    return out;
}

engine::Vector2 Centre(const BoardTile* tile)
{
    const engine::Vector3 c = tile->GetCurrentCenter();
    return {c.x, c.y};
}
} // namespace

BoardTile* BoardKeyboardPlay::NextInDirection(const BoardTile* from, engine::Vector2 dir)
{
    if (!from) return nullptr;
    std::vector<BoardTile*> tiles;
    std::vector<engine::Vector2> centres;
    for (BoardTile* tile : MovableTiles())
        if (tile != from) tiles.push_back(tile), centres.push_back(Centre(tile));
    const int pick = engine::NearestInDirection(Centre(from), centres, dir);
    return pick >= 0 ? tiles[size_t(pick)] : nullptr;
}

BoardTile* BoardKeyboardPlay::FocusedTile() const
{
    for (BoardTile* tile : MovableTiles())
        if (tile->node()->name == focusName) return tile;
    return nullptr;
}

void BoardKeyboardPlay::ShowRing(const BoardTile* tile)
{
    if (!ring) {
        engine::Node* n = engine::Node::Create("KeyboardFocus");
        n->SetParent(node(), false);
        ring = n->AddComponent<engine::LineRenderer>();
        ring->loop = true;
        ring->useWorldSpace = true;
    }
    ring->node()->SetActive(tile != nullptr);
    if (!tile) return;
    // A ring a third of the way to the nearest neighbour: inside the tile, clear of the seams.
    const engine::Vector2 c = Centre(tile);
    float nearest = std::numeric_limits<float>::max();
    for (BoardTile* other : MovableTiles())
        if (other != tile) nearest = std::min(nearest, (Centre(other) - c).Magnitude());
    const float radius = nearest < std::numeric_limits<float>::max() ? nearest * 0.3f : 0.3f;
    std::vector<engine::Vector3> points;
    const float z = tile->GetCurrentCenter().z - 1; // nearer than the board
    for (int i = 0; i < 32; ++i) {
        const float a = float(i) / 32 * 2 * float(M_PI);
        points.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a), z});
    }
    ring->SetPositions(std::move(points));
    ring->SetWidth(radius * 0.18f);
    const engine::Color accent = ui::StyleManager::ThemeColor(ui::ManagedColorKey::Hilite);
    ring->startColor = ring->endColor = accent;
}

void BoardKeyboardPlay::Update()
{
    using engine::KeyCode;
    const bool playing = Input && Input->InputEnabled && Input->MoveTilesInputEnabled;
    if (playing) engine::KeyboardFocus::ClaimArrows(); // the arrows move over the tiles, not the buttons
    if (tapFrames > 0) {
        // The release a frame after the press: the board takes it as a tap.
        if (--tapFrames == 0) engine::Input::InjectTouchUp(KeyboardFinger, tapAt);
        return;
    }
    BoardTile* focus = playing ? FocusedTile() : nullptr;
    if (!playing) {
        if (ring) ring->node()->SetActive(false);
        return;
    }
    engine::KeyboardFocus* buttons = engine::KeyboardFocus::Current();
    engine::Vector2 dir{0, 0};
    if (engine::Input::GetKeyDown(KeyCode::LeftArrow)) dir = {-1, 0};
    if (engine::Input::GetKeyDown(KeyCode::RightArrow)) dir = {1, 0};
    if (engine::Input::GetKeyDown(KeyCode::UpArrow)) dir = {0, 1};
    if (engine::Input::GetKeyDown(KeyCode::DownArrow)) dir = {0, -1};
    // Alt+Enter is the full-screen key, not a pick.
    const bool alt = engine::Input::GetKey(KeyCode::LeftAlt) || engine::Input::GetKey(KeyCode::RightAlt);
    // While Tab has put the focus on a button, Enter and Space press that button instead.
    const bool pick = !(buttons && buttons->HasFocus()) &&
                      ((engine::Input::GetKeyDown(KeyCode::Return) && !alt) || engine::Input::GetKeyDown(KeyCode::Space));
    if ((dir.x != 0 || dir.y != 0) && buttons) buttons->Clear();
    if (dir.x == 0 && dir.y == 0 && !pick) {
        if (ring && focus) ShowRing(focus); // follows the tile through swaps and zoom
        else if (ring) ring->node()->SetActive(false);
        return;
    }
    if (!focus) {
        // The first key only shows where the focus starts.
        const auto tiles = MovableTiles();
        if (tiles.empty()) return;
        focus = tiles.front();
    } else if (dir.x != 0 || dir.y != 0) {
        if (BoardTile* next = NextInDirection(focus, dir)) focus = next;
    } else if (engine::Camera* camera = Input->Camera ? Input->Camera : engine::Camera::main(); pick && camera) {
        const engine::Vector3 screen = camera->WorldToScreenPoint(focus->GetCurrentCenter());
        tapAt = {screen.x, screen.y};
        engine::Input::InjectTouchDown(KeyboardFinger, tapAt);
        tapFrames = 2;
    }
    focusName = focus->node()->name;
    ShowRing(focus);
}

} // namespace spectrel::game
