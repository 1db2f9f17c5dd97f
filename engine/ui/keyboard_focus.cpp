#include "engine/ui/keyboard_focus.h"

#include <algorithm>
#include <cmath>

#include "engine/core/nearest_in_direction.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"

namespace engine {

namespace {
// The keyboard's taps come as their own finger, apart from the mouse, the board's keys and the driver.
constexpr int64_t FocusFinger = 78;

KeyboardFocus* current = nullptr;
int arrowsClaimedFrame = -10;

void Collect(Node* root, std::vector<Node*>& out)
{
    if (!root || !root->activeInHierarchy()) return;
    if (KeyboardFocus::IsReachable(root)) out.push_back(root);
    for (const auto& child : root->children()) Collect(child.get(), out);
}

Rect WorldRect(const Node* node) { return node->GetComponent<RectTransform>()->worldRect(); }
} // namespace

KeyboardFocus* KeyboardFocus::Build(Color ringColour)
{
    Node* root = Node::Create("KeyboardFocus");
    // The ring's canvas is shown only with the ring: a canvas costs a layout and a pass every frame.
    Node* layer = Node::Create("FocusRingCanvas", root);
    auto* scaler = layer->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ConstantPixelSize; // the ring is placed in screen pixels
    layer->AddComponent<Canvas>()->sortingOrder = 1000;  // over every screen and popup
    Node* ringNode = Node::Create("FocusRing", layer);
    auto* rect = ringNode->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    auto* focus = root->AddComponent<KeyboardFocus>();
    focus->ring = ringNode->AddComponent<Image>();
    focus->ring->color = ringColour;
    focus->ring->raycastTarget = false;
    layer->SetActive(false);
    current = focus;
    arrowsClaimedFrame = -10; // the frame count starts again with a new engine
    return focus;
}

KeyboardFocus* KeyboardFocus::Current() { return current; }

void KeyboardFocus::OnDestroy()
{
    if (current == this) current = nullptr;
}

bool KeyboardFocus::IsReachable(const Node* node)
{
    const Selectable* control = node->GetComponent<Button>();
    if (!control) control = node->GetComponent<Toggle>();
    if (!control || !control->interactable || !CanvasGroup::EffectiveInteractable(node)) return false;
    auto* rect = node->GetComponent<RectTransform>();
    if (!rect || CanvasGroup::EffectiveAlpha(node) <= 0.01f) return false;
    const Rect r = rect->worldRect();
    const float x = r.x + r.width / 2, y = r.y + r.height / 2;
    if (x < 0 || y < 0 || x >= float(Renderer::ScreenWidth()) || y >= float(Renderer::ScreenHeight())) return false;
    const Graphic* hit = EventSystem::RaycastTopmost({x, y});
    for (const Node* under = hit ? hit->node() : nullptr; under; under = under->parent())
        if (under == node) return true;
    return false;
}

std::vector<Node*> KeyboardFocus::Reachable()
{
    std::vector<Node*> found;
    for (const auto& root : SceneManager::Roots()) Collect(root.get(), found);
    return found;
}

std::vector<Node*> KeyboardFocus::TabOrder()
{
    std::vector<Node*> order = Reachable();
    // Rows a twentieth of the screen tall, so a slightly lower neighbour still reads as the same row.
    const float row = std::max(1.0f, float(Renderer::ScreenHeight()) / 20);
    auto key = [row](const Node* n) {
        const Rect r = WorldRect(n);
        return std::pair{std::lround(-(r.y + r.height / 2) / row), r.x + r.width / 2};
    };
    std::stable_sort(order.begin(), order.end(), [&](const Node* a, const Node* b) { return key(a) < key(b); });
    return order;
}

Node* KeyboardFocus::Focused() const
{
    if (!focused) return nullptr;
    // The pointer is only trusted while the control is still one a touch reaches: screens and popups
    // come and go, and a destroyed node is never among them.
    for (Node* n : Reachable())
        if (n == focused) return n;
    return nullptr;
}

std::string KeyboardFocus::FocusName() const
{
    Node* n = Focused();
    return n ? n->name : std::string();
}

void KeyboardFocus::ClaimArrows() { arrowsClaimedFrame = Time::frameCount; }

void KeyboardFocus::Clear()
{
    focused = nullptr;
    if (ring) ring->node()->parent()->SetActive(false);
}

void KeyboardFocus::Move(Node* to)
{
    focused = to;
    PlaceRing();
}

void KeyboardFocus::PlaceRing()
{
    Node* target = Focused();
    if (!ring) return;
    ring->node()->parent()->SetActive(target != nullptr);
    if (!target) return;
    // A band a little outside the control, as thick as the screen is large, following its shape: the
    // control's own round image, or the largest round one just under it (a pack's disc round its icon).
    Rect r = WorldRect(target);
    float radius = 0;
    auto consider = [&r, &radius, best = 0.0f](const Node* n) mutable {
        const auto* image = n->GetComponent<Image>();
        if (!n->activeSelf() || !image || image->sprite || image->cornerRadius <= 0) return;
        const Rect shown = WorldRect(n);
        if (shown.width * shown.height <= best) return;
        best = shown.width * shown.height;
        const float scale = shown.height / std::max(1.0f, n->GetComponent<RectTransform>()->rect().height);
        r = shown;
        radius = std::min(image->cornerRadius * scale, std::min(shown.width, shown.height) / 2);
    };
    consider(target);
    for (const auto& child : target->children()) consider(child.get());
    const float thickness = std::max(2.0f, std::round(float(std::min(Renderer::ScreenWidth(), Renderer::ScreenHeight())) / 160));
    const float gap = thickness * 1.5f;
    if (radius > 0) radius += gap + thickness;
    Vector2 size{r.width + 2 * (gap + thickness), r.height + 2 * (gap + thickness)};
    Vector2 at{r.x - gap - thickness, r.y - gap - thickness};
    // A control near the window's edge: the ring's side there runs along the edge instead of past it,
    // so all four sides stay in sight.
    const float right = std::min(at.x + size.x, float(Renderer::ScreenWidth()));
    const float top = std::min(at.y + size.y, float(Renderer::ScreenHeight()));
    at = {std::max(at.x, 0.0f), std::max(at.y, 0.0f)};
    size = {std::max(right - at.x, 2 * thickness), std::max(top - at.y, 2 * thickness)};
    radius = std::min(radius, std::min(size.x, size.y) / 2);
    auto* rect = ring->rectTransform();
    if (rect->sizeDelta == size && rect->anchoredPosition() == at && ring->outlineWidth == thickness) return;
    rect->sizeDelta = size;
    rect->SetAnchoredPosition(at);
    ring->cornerRadius = std::max(radius, thickness);
    ring->outlineWidth = thickness;
    Node::MarkChanged();
}

void KeyboardFocus::Update()
{
    if (tapFrames > 0) {
        // The release a frame after the press: the control takes it as a tap.
        if (--tapFrames == 0) Input::InjectTouchUp(FocusFinger, tapAt);
        return;
    }
    Node* focus = Focused();
    if (!focus && focused) Clear(); // its screen went away
    // A player who clicks or touches has left the keyboard: the ring goes until the next key.
    bool touched = Input::GetMouseButtonDown(0);
    for (const Touch& t : Input::touches()) touched = touched || t.phase == TouchPhase::Began;
    if (focus && touched) {
        Clear();
        focus = nullptr;
    }
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    const bool arrowsFree = arrowsClaimedFrame < Time::frameCount - 1;
    if (Input::GetKeyDown(KeyCode::Tab)) {
        const std::vector<Node*> order = TabOrder();
        if (order.empty()) return;
        auto at = std::find(order.begin(), order.end(), focus);
        if (at == order.end()) Move(shift ? order.back() : order.front());
        else if (shift) Move(at == order.begin() ? order.back() : *(at - 1));
        else Move(at + 1 == order.end() ? order.front() : *(at + 1));
        return;
    }
    Vector2 dir{0, 0};
    if (arrowsFree) {
        if (Input::GetKeyDown(KeyCode::LeftArrow)) dir = {-1, 0};
        if (Input::GetKeyDown(KeyCode::RightArrow)) dir = {1, 0};
        if (Input::GetKeyDown(KeyCode::UpArrow)) dir = {0, 1};
        if (Input::GetKeyDown(KeyCode::DownArrow)) dir = {0, -1};
    }
    if (dir.x != 0 || dir.y != 0) {
        const std::vector<Node*> order = TabOrder();
        if (order.empty()) return;
        if (!focus) {
            Move(order.front()); // the first arrow shows where the focus starts
            return;
        }
        std::vector<Node*> others;
        std::vector<Vector2> centres;
        for (Node* n : order)
            if (n != focus) others.push_back(n), centres.push_back(WorldRect(n).center());
        const int pick = NearestInDirection(WorldRect(focus).center(), centres, dir);
        if (pick >= 0) Move(others[size_t(pick)]);
        return;
    }
    // Alt+Enter is the full-screen key, not a press.
    if (focus && ((Input::GetKeyDown(KeyCode::Return) && !alt) || Input::GetKeyDown(KeyCode::Space))) {
        tapAt = WorldRect(focus).center();
        Input::InjectTouchDown(FocusFinger, tapAt);
        tapFrames = 2;
        return;
    }
    if (focus) PlaceRing(); // follows the control as the layout moves it
}

} // namespace engine
