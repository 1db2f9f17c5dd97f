/*
 * Two-finger gestures set a wanted camera size and board position, and a step in each frame moves
 * the real ones towards them. HandlePinchStart records the starting values that HandlePinchMove
 * measures against, so it has to run first. UpdateCameraPinchZoom does the moving and then keeps
 * the board within reach of the view. WaitForResetBoardPosition is the exception: it switches that
 * easing off and drives camera and board with tweens of its own.
 */
#include "lib/game/board_input_manager.h"

// Pinch zoom and pan, the easing of camera and board towards their targets, and the clamp.
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "lib/game/board.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_animation.h"

namespace spectrel::game {

using engine::Time;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// Changes the targets only; the view follows over the next frames while ZoomLerpEnabled is set.
void BoardInputManager::ResetBoardPosition()
{
    targetOrtho = ZoomedOutOrtho;
    targetBoardPosition = initialBoardPosition;
}

void BoardInputManager::Debug_ZoomIn() { targetOrtho = ZoomedInOrtho; }

engine::Routine BoardInputManager::WaitForResetBoardPosition(game::ZoomLerpSpeed)
{
    // The old value is put back at the end, so a caller that had input off keeps it off.
    bool wasEnabled = InputEnabled;
    InputEnabled = false;
    if (!IsZoomedOut()) {
        // Otherwise the easing in Update would move camera and board while the tweens do the same.
        ZoomLerpEnabled = false;
        targetOrtho = ZoomedOutOrtho;
        targetBoardPosition = initialBoardPosition;
        // Not null here: IsZoomedOut returns true without a camera, so this branch is skipped.
        engine::Camera* cam = InputCamera();
        // The time grows with the zoom distance: from 500 back to 900 takes 400 * 0.002 = 0.8 s.
        float d = std::fabs(ZoomedOutOrtho - cam->orthographicSize) * 0.002f;
        engine::Tween::Float([cam] { return cam->orthographicSize; }, [cam](float v) { cam->orthographicSize = v; },
                             targetOrtho, d)
            .SetEase(engine::Ease::InOutSine)
            .SetTarget(cam);
        if (cachedBoardTransform)
            engine::Tween::Move(cachedBoardTransform, targetBoardPosition, d).SetEase(engine::Ease::InOutSine);
        engine::Log::Info("BoardInputManager.WaitForResetBoardPosition: " + engine::FormatFloat(d) + " s");
        co_await engine::Wait::Seconds(d);
        // The tweens end on these values; set them so the view is exact when the routine returns.
        if (engine::Camera* now = InputCamera()) now->orthographicSize = targetOrtho;
        if (cachedBoardTransform) cachedBoardTransform->SetPosition(targetBoardPosition);
        ZoomLerpEnabled = true;
    }
    InputEnabled = wasEnabled;
}

void BoardInputManager::HandlePinchStart(const Touch& touch1, const Touch& touch2)
{
    engine::Log::Info("pinch start");
    currentTouchSequenceHasIncludedPinching = isPinching = true;
    pinchStartAverageTouchPosition = (ScreenToWorld(touch1.position) + ScreenToWorld(touch2.position)) * 0.5f;
    pinchStartDistance = Vector2::Distance(touch1.position, touch2.position);
    engine::Camera* cam = InputCamera();
    // Starts from the size on screen, not the target, so a pinch begun while the view is still
    // easing does not jump.
    pinchStartOrtho = cam ? cam->orthographicSize : targetOrtho;
    pinchStartBoardPos = cachedBoardTransform ? cachedBoardTransform->position() : targetBoardPosition;
    // A tile only just touched is let go; one already dragged or selected stays so.
    if (touchState == TouchState::JustTouchedTile) {
        // Must come before CancelTouch, which clears DraggedTile.
        if (DraggedTile && DraggedTile->Animation) DraggedTile->Animation->OnDeselected();
        CancelTouch();
    }
}

void BoardInputManager::HandlePinchMove(const Touch& touch1, const Touch& touch2)
{
    if (touch1.phase != TouchPhase::Moved && touch2.phase != TouchPhase::Moved) return;
    if (ZoomInputEnabled) {
        // Spreading the fingers shrinks the camera size, which zooms in. From size 900, a distance
        // going from 100 to 150 gives 900 / 1.5 = 600; at 200 it would be 450 and is held at the
        // zoomed-in limit of 500.
        float distance = Vector2::Distance(touch1.position, touch2.position);
        // Fingers on one point give no ratio to zoom by.
        if (distance > 0 && pinchStartDistance > 0)
            targetOrtho = engine::Mathf::Clamp(pinchStartOrtho / (distance / pinchStartDistance), ZoomedInOrtho,
                                               ZoomedOutOrtho);
    }
    if (MoveBoardInputEnabled) {
        Vector3 mid = (ScreenToWorld(touch1.position) + ScreenToWorld(touch2.position)) * 0.5f;
        // Measured from the start of the pinch, so errors do not add up over frames. A midpoint
        // moving from x 10 to 14 takes a board that started at 3 to 7.
        targetBoardPosition = {pinchStartBoardPos.x + mid.x - pinchStartAverageTouchPosition.x,
                               pinchStartBoardPos.y + mid.y - pinchStartAverageTouchPosition.y, pinchStartBoardPos.z};
    }
}

// Leaves currentTouchSequenceHasIncludedPinching set, so the finger that remains cannot complete a
// tap-to-swap when it lifts.
void BoardInputManager::HandlePinchEnd()
{
    engine::Log::Info("pinch end");
    isPinching = false;
    // Nearly zoomed out: go all the way back to the centred view, however far the board moved.
    if (std::fabs(targetOrtho - ZoomedOutOrtho) < 5) {
        targetOrtho = ZoomedOutOrtho;
        targetBoardPosition = initialBoardPosition;
    }
}

void BoardInputManager::UpdateCameraPinchZoom()
{
    if (!cachedBoardTransform) return;
    engine::Camera* cam = InputCamera();
    if (ZoomLerpSpeed == game::ZoomLerpSpeed::Instant) {
        if (cam) cam->orthographicSize = targetOrtho;
        cachedBoardTransform->SetPosition(targetBoardPosition);
    } else {
        float rate = ZoomLerpSpeed == game::ZoomLerpSpeed::Slow ? zoomLerpSlow : zoomLerpDefault;
        // The share of the remaining way covered this frame: rate 8 at 0.02 s gives 0.16. Capping
        // it at 1 stops frames longer than 0.125 s from overshooting.
        float t = engine::Mathf::Clamp01(rate * Time::deltaTime);
        if (cam) cam->orthographicSize += (targetOrtho - cam->orthographicSize) * t;
        Vector3 p = cachedBoardTransform->position();
        cachedBoardTransform->SetPosition(p + (targetBoardPosition - p) * t);
    }
    // Comes last because the limits depend on the camera size just set.
    clampBoardPositionToCamera();
}

void BoardInputManager::clampBoardPositionToCamera()
{
    engine::Camera* cam = InputCamera();
    if (!cam || !board || !cachedBoardTransform) return;
    const float sw = float(engine::Screen::width()), sh = float(engine::Screen::height());
    if (sh <= 0) return;
    // Half-size of the view against the board's half-extent, enlarged by half again.
    float H = cam->orthographicSize;
    float W = (sw / sh) * H;
    float s = ContainerScale();
    float Ex = board->Bounds.extents.x * s * 1.5f;
    float Ey = board->Bounds.extents.y * s * 1.5f;
    Vector3 p = cachedBoardTransform->position();
    const Vector3& o = initialBoardPosition;
    // A view wider than the enlarged board would turn the limits around, so the board is centred
    // instead. With home at 0, W = 500 and Ex = 600 the board may move from -100 to 100.
    p.x = W > Ex ? o.x : engine::Mathf::Clamp(p.x, o.x + W - Ex, o.x - W + Ex);
    p.y = H > Ey ? o.y : engine::Mathf::Clamp(p.y, o.y + H - Ey, o.y - H + Ey);
    cachedBoardTransform->SetPosition(p);
}

// The tolerance of 1 is needed because easing closes only part of the gap in each step.
bool BoardInputManager::IsZoomedIn() const
{
    engine::Camera* cam = InputCamera();
    return cam && std::fabs(cam->orthographicSize - ZoomedInOrtho) < 1;
}

// A missing camera counts as zoomed out, the opposite of IsZoomedIn; WaitForResetBoardPosition
// depends on this.
bool BoardInputManager::IsZoomedOut() const
{
    engine::Camera* cam = InputCamera();
    return !cam || std::fabs(cam->orthographicSize - ZoomedOutOrtho) < 1;
}

bool BoardInputManager::IsZoomedInOrOffCenter() const
{
    if (!IsZoomedOut()) return true;
    // Over one unit from home counts as off centre, so dragStep allows edge panning even at full
    // zoom-out.
    return cachedBoardTransform && Vector3::Distance(cachedBoardTransform->position(), initialBoardPosition) > 1;
}

} // namespace spectrel::game
