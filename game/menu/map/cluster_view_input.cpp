/*
 * Turns drags, wheel steps and scroll requests into one number, `viewY`, and places the map's
 * container by it. `viewY` is the negative of the line position at the centre, in units before
 * scaling; SetViewY is the single place that changes it and applies scale, direction and offset. A
 * drag sets it directly and leaves a velocity behind, which Update lets Glide run down once the
 * drag has ended.
 */
#include "game/menu/map/cluster_view_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace vantor::menu {

ClusterViewInputManager* ClusterViewInputManager::Build(engine::Node* on, engine::RectTransform* view, engine::CanvasGroup* taps)
{
    auto* input = on->AddComponent<ClusterViewInputManager>();
    input->view = view;
    input->taps = taps;
    input->SetInputEnabled(false);
    return input;
}

void ClusterViewInputManager::SetInputEnabled(bool on)
{
    inputEnabled = on;
    // The dump and the keyboard list what a touch reaches: with the map's input off its icons are
    // not offered as buttons that would do nothing.
    taps->blocksRaycasts = on;
    // A drag cut off here does not resume when input returns; OnDrag ignores moves until a new
    // OnBeginDrag.
    if (!on) dragging = false;
}

void ClusterViewInputManager::SetLayout(bool toSideways, float toScale, engine::Vector2 toOffset)
{
    sideways = toSideways;
    scale = toScale;
    offset = toOffset;
    view->node()->SetLocalScale({scale, scale, 1});
    // Placing the view again keeps the same line position at the centre under the new scale and
    // direction.
    SetViewY(viewY);
}

void ClusterViewInputManager::SetPosition(float initialY, float bottomY, float topY)
{
    // Negating swaps the ends: clusters from 0 to 2538 allow a `viewY` from -2538 to 0.
    minScrollYPosition = -topY;
    maxScrollYPosition = -bottomY;
    SetPosition(initialY);
}

void ClusterViewInputManager::SetPosition(float y)
{
    velocity = 0;
    SetViewY(-y);
}

void ClusterViewInputManager::SetViewY(float y)
{
    viewY = y;
    const float along = y * scale;
    view->SetAnchoredPosition(sideways ? engine::Vector2{along + offset.x, offset.y} : engine::Vector2{offset.x, along + offset.y});
}

engine::Routine ClusterViewInputManager::ScrollToPosition(float y)
{
    // With no velocity left, a Glide running during the tween adds no movement of its own.
    velocity = 0;
    // Two milliseconds per unit: a step of 1160 takes 2.32 seconds.
    const float duration = std::abs(y + viewY) * 0.002f;
    co_await engine::Tween::Float([this] { return viewY; }, [this](float v) { SetViewY(v); }, -y, duration)
        .SetEase(engine::Ease::InOutSine)
        .SetTarget(view->node());
}

void ClusterViewInputManager::OnBeginDrag(engine::PointerEventData&)
{
    if (!inputEnabled) return;
    dragging = true;
    velocity = 0;
    previousY = viewY;
}

void ClusterViewInputManager::OnDrag(engine::PointerEventData& e)
{
    if (!inputEnabled || !dragging) return;
    // Pointer pixels to the canvas's reference units, then to the line's own.
    const float pixels = engine::Screen::height() > 0 ? 1920.0f / float(engine::Screen::height()) : 1;
    // In a window 960 pixels high, 10 pixels are 20 canvas units, or about 14.3 on the line at a
    // scale of 1.4, so the map keeps up with the pointer.
    SetViewY(viewY + (sideways ? e.delta.x : e.delta.y) * pixels / scale);
    const float dt = std::max(engine::Time::unscaledDeltaTime, 1e-3f);
    // Velocity is in line units per fiftieth of a second, and Glide multiplies by dt * 50 to undo
    // this. The floor on dt avoids dividing by zero.
    velocity = (viewY - previousY) / (dt * 50);
    previousY = viewY;
}

void ClusterViewInputManager::OnEndDrag(engine::PointerEventData&) { dragging = false; }

void ClusterViewInputManager::Glide(float dt)
{
    float y = viewY;
    if (y < minScrollYPosition || y > maxScrollYPosition) {
        velocity = 0;
        const float limit = y < minScrollYPosition ? minScrollYPosition : maxScrollYPosition;
        // At 0.02 seconds a frame this closes a tenth of the gap; the clamp keeps a long frame
        // from overshooting the limit.
        y += (limit - y) * std::clamp(dt * 5, 0.0f, 1.0f);
    } else {
        velocity += (0 - velocity) * std::clamp(dt * 3, 0.0f, 1.0f);
        y += velocity * dt * 50;
    }
    SetViewY(y);
}

void ClusterViewInputManager::Update()
{
    if (!inputEnabled) return;
    // The wheel moves on along the clusters; a sideways map takes a sideways wheel too.
    const engine::Vector2 scroll = engine::Input::mouseScrollDelta();
    const float wheel = scroll.y + (sideways ? scroll.x : 0);
    // A wheel value of 1 changes the velocity by 120 / 50 = 2.4. It is subtracted because a
    // falling `viewY` brings up later clusters.
    if (wheel != 0 && !dragging) velocity -= wheel * WheelStep / 50;
    if (!dragging) Glide(engine::Time::deltaTime);
}

} // namespace vantor::menu
