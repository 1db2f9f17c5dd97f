#include "lib/game/board_input_manager.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics2d/physics_2d.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/ui/event_system.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/board.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_animation.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/game_manager.h"

namespace spectrel::game {

using engine::Input;
using engine::Time;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

// Touches from the mouse carry this finger id.
constexpr int MouseFingerId = 10;
// Length of the zero-direction ray the tile query casts.
constexpr float TileQueryDistance = 200000;

} // namespace

// Update asks the event system about this finger when it checks whether the pointer is over the
// interface.
void BoardInputManager::Awake() { fingerID = 0; }

float BoardInputManager::ContainerScale() const
{
    return board && board->ParentContainer ? board->ParentContainer->lossyScale().x : 1.0f;
}

engine::Camera* BoardInputManager::InputCamera() const { return Camera ? Camera : engine::Camera::main(); }

// Depth is dropped so that differences between two results lie in the board's plane. Without a
// camera the screen point comes back unconverted.
Vector3 BoardInputManager::ScreenToWorld(Vector2 screen) const
{
    engine::Camera* cam = InputCamera();
    if (!cam) return Vector3(screen);
    Vector3 w = cam->ScreenToWorldPoint(Vector3(screen.x, screen.y, 0));
    return {w.x, w.y, 0};
}

// Call this once the camera frames the whole board: its current size becomes the zoomed-out limit,
// and the board's current position becomes its centre.
void BoardInputManager::AttachBoard(Board* newBoard)
{
    // A tile held from another board may be freed with it: let go without touching it.
    if (newBoard == board) CancelTouch();
    else forgetHeldTiles();
    board = newBoard;
    InputEnabled = MoveTilesInputEnabled = ZoomInputEnabled = MoveBoardInputEnabled = true;
    ZoomLerpSpeed = game::ZoomLerpSpeed::Default;
    ZoomLerpEnabled = true;
    engine::Camera* cam = InputCamera();
    ZoomedOutOrtho = targetOrtho = cam ? cam->orthographicSize : 0;
    // A zoomed-out size of 9 gives a zoomed-in size of 9 / 1.8 = 5; a smaller orthographic size
    // shows less of the board.
    ZoomedInOrtho = ZoomedOutOrtho / maxZoomFactor;
    cachedBoardTransform = board ? board->node() : nullptr;
    initialBoardPosition = targetBoardPosition = cachedBoardTransform ? cachedBoardTransform->position() : Vector3();
    if (board) board->EnableBoardTileColliders(true);
    touchState = TouchState::Waiting;
    isDraggingInPanArea = false; // no finger is down on a board that is only now attached
}

void BoardInputManager::DetachBoard()
{
    board = nullptr;
    forgetHeldTiles(); // the board's tiles go with it
}

// Clears pointers only and calls nothing on the tiles, which may already be gone. CancelTouch is
// the counterpart for tiles that are still alive.
void BoardInputManager::forgetHeldTiles()
{
    DraggedTile = SwapCandidate = LastSwapCandidate = nullptr;
    SwapCandidateIsValid = false;
}

void BoardInputManager::Update()
{
    if (!board) return;
    // A new touch on the interface is ignored, but a drag already under way goes on when the
    // finger passes over a button.
    if (InputEnabled && (!engine::EventSystem::IsPointerOverGameObject(fingerID) || touchState == TouchState::Dragging))
        ProcessTouches();
    if (ZoomLerpEnabled) UpdateCameraPinchZoom();
}

void BoardInputManager::ProcessTouches()
{
    int count = Input::touchCount();
    // Also from three fingers or more straight to one: a pinch left running would ignore every
    // later pick-up.
    bool pinchOver = previousTouchCount == 2 || (previousTouchCount > 2 && isPinching);
    if (pinchOver && count < 2) {
        // A finger left over from the pinch is handled from the next frame on.
        HandlePinchEnd();
        previousTouchCount = count;
        return;
    }
    if (count == 2) {
        Touch touch1 = Input::GetTouch(0), touch2 = Input::GetTouch(1);
        // Only a rise from no finger or one starts a pinch; going from three fingers to two does
        // not restart it.
        if (previousTouchCount <= 1) HandlePinchStart(touch1, touch2);
        if (isPinching) HandlePinchMove(touch1, touch2);
    }
    // Returning here keeps a real finger from being handled a second time as the mouse.
    if (count == 1) {
        HandleTouch(Input::GetTouch(0));
        previousTouchCount = 1;
        return;
    }
    // The mark lasts until every finger is up, so the last finger of a pinch cannot count as a
    // tap. When both fingers lift together, the pinch end above returns first and the mark is
    // cleared a frame later.
    if (count == 0) currentTouchSequenceHasIncludedPinching = false;
    previousTouchCount = count;

    // The mouse is read as one more finger.
    bool held = Input::GetMouseButton(0);
    bool released = !held && Input::GetMouseButtonUp(0);
    if (!held && !released) return;
    Vector3 mouse = Input::mousePosition();
    Touch touch;
    touch.fingerId = MouseFingerId;
    touch.position = mouse.xy();
    touch.deltaTime = Time::deltaTime;
    // The last position is stored only while the button is held or released, so the first delta of
    // a press reaches back to the previous press. HandleTouch uses just the phase and the
    // position.
    touch.deltaPosition = (mouse - lastMousePosition).xy();
    lastMousePosition = mouse;
    touch.tapCount = 1;
    touch.phase = released ? TouchPhase::Ended : Input::GetMouseButtonDown(0) ? TouchPhase::Began : TouchPhase::Moved;
    HandleTouch(touch);
}

// Distance from where the pick-up began, as a fraction of the screen length chosen by
// NormalizePointToScreen.
float BoardInputManager::travel(Vector2 screenPoint) const
{
    return Vector2::Distance(NormalizePointToScreen(screenPoint), normalizedTouchStartPosition);
}

void BoardInputManager::HandleTouch(const Touch& touch)
{
    if (!MoveTilesInputEnabled) return;
    const float now = Time::time;
    switch (touch.phase) {
    case TouchPhase::Began: {
        // With a tile selected, the second touch is not a new pick-up; it waits for its release.
        if (touchState != TouchState::Waiting || isPinching) return;
        BoardTile* tile = GetTileUnder(touch);
        if (!tile) {
            // The finger may still slide onto a tile and pick it up from there.
            changeTouchState(TouchState::DraggingNothing);
        } else if (tile->IsLocked) {
            // The state stays Waiting, so this finger picks nothing up even if it slides on to a
            // free tile.
            if (tile->Animation) tile->Animation->OnJiggle();
        } else {
            startDrag(tile, touch.position);
        }
        return;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary: {
        // Computed in every state, so the hover time of the edge band already runs before the drag
        // begins.
        Vector2 pan = computeEdgePan(touch.position);
        switch (touchState) {
        case TouchState::JustTouchedTile:
            // A touch becomes a drag after moving more than 0.03 of the screen length, 60 pixels
            // of 2000, or after 0.2 seconds at rest.
            if ((travel(touch.position) > normalizedMoveDistanceThreshold || now > startDragTime + dragTimeThreshold) &&
                !isPinching) {
                // An axis whose band the finger is already in starts disarmed.
                canPanHoriz = std::fabs(pan.x) < 0.01f;
                canPanVert = std::fabs(pan.y) < 0.01f;
                changeTouchState(TouchState::Dragging);
                dragStep(touch, pan);
            }
            return;
        case TouchState::Dragging:
            dragStep(touch, pan);
            return;
        case TouchState::DraggingNothing: {
            BoardTile* tile = GetTileUnder(touch);
            if (!tile) return;
            if (tile->IsLocked)
                changeTouchState(TouchState::Waiting); // nothing more is picked up until the finger lifts
            else
                startDrag(tile, touch.position);
            return;
        }
        case TouchState::Waiting:
        case TouchState::Selected:
            return;
        }
        return;
    }
    case TouchPhase::Ended:
        // A selection touched by a pinch goes to drop instead, which makes no swap in the Selected
        // state.
        if (touchState == TouchState::Selected && !isPinching && !currentTouchSequenceHasIncludedPinching)
            tapToSwap(touch);
        else
            drop(touch);
        isDraggingInPanArea = false;
        return;
    case TouchPhase::Canceled:
        cancelledTouch();
        isDraggingInPanArea = false;
        return;
    }
}

void BoardInputManager::startDrag(BoardTile* tile, Vector2 position)
{
    playSfx("PickUpTile");
    DraggedTile = tile;
    if (tile->Animation) tile->Animation->OnStartDrag();
    changeTouchState(TouchState::JustTouchedTile);
    normalizedTouchStartPosition = NormalizePointToScreen(position);
    if (!InputCamera()) return;
    // The offset keeps the tile from jumping to the finger. Touched at (5, 5) with its place at
    // (4, 4), the offset is (1, 1); moving the finger to (7, 5) puts the tile at (6, 4).
    const engine::Node* container = tile->node()->parent();
    Vector3 tileWorld = container ? container->TransformPoint(tile->CurrentPositionOnBoard) : tile->CurrentPositionOnBoard;
    touchOffset = ScreenToWorld(position) - tileWorld;
    touchOffset.z = 0;
    startDragTime = Time::time;
}

// Each axis gives 0 at the inner border of its band and -1 or 1 at the screen edge. With a margin
// of 0.3, x = 0.15 gives 0.15 / 0.3 - 1 = -0.5 and x = 0.85 gives 0.5.
Vector2 BoardInputManager::computeEdgePan(Vector2 screenPoint)
{
    const float m = dragPanMarginHoriz;
    const float sw = float(engine::Screen::width()), sh = float(engine::Screen::height());
    if (sw <= 0 || sh <= 0) return {0, 0};
    bool wasInBand = isDraggingInPanArea;
    isDraggingInPanArea = false;

    float x = screenPoint.x / sw, vx = 0;
    if (x < m) {
        isDraggingInPanArea = true;
        vx = x / m - 1;
    } else if (x > 1 - m) {
        isDraggingInPanArea = true;
        vx = (x - 1 + m) / m;
    }
    // The vertical band is as many pixels deep as the horizontal one is wide.
    float mv = m * (sw / sh);
    // On a 1000 by 2000 screen mv is 0.15, so both bands measure 300 pixels.
    float y = screenPoint.y / sh, vy = 0;
    if (y < mv) {
        isDraggingInPanArea = true;
        vy = y / mv - 1;
    } else if (y > 1 - mv) {
        isDraggingInPanArea = true;
        vy = (y - 1 + mv) / mv;
    }
    // A point outside the screen would exceed the range: x = -0.15 gives -1.5 and is held at -1.
    vx = engine::Mathf::Clamp(vx, -1, 1);
    vy = engine::Mathf::Clamp(vy, -1, 1);
    // The clock starts only on entry. Moving within the band, or from one band straight into
    // another, does not restart the hover delay.
    if (!wasInBand && isDraggingInPanArea) dragPanStartTime = Time::time;
    return {vx, vy};
}

void BoardInputManager::dragStep(const Touch& touch, Vector2 pan)
{
    if (!board || !DraggedTile) return;
    Vector3 w = ScreenToWorld(touch.position);
    float s = ContainerScale();
    Vector3 boardPosition = cachedBoardTransform ? cachedBoardTransform->position() : Vector3();
    // Takes the world point back to the board's own units: grab offset and board position off,
    // then divided by the container scale. A zero scale is skipped to avoid the division.
    if (DraggedTile->Animation && s != 0) DraggedTile->Animation->OnDragAt((w - touchOffset - boardPosition) / s);

    // A board that is zoomed out and centred never pans.
    if (!IsZoomedInOrOffCenter()) canPanHoriz = canPanVert = false;
    float vx = pan.x, vy = pan.y;
    // A disarmed axis moves nothing in this step, but arms itself for the next one if the finger
    // is in its band.
    if (!canPanHoriz) {
        vx = 0;
        if (std::fabs(pan.x) > 0.01f) canPanHoriz = true;
    }
    if (!canPanVert) {
        vy = 0;
        if (std::fabs(pan.y) > 0.01f) canPanVert = true;
    }
    // During the first 0.5 seconds in the band both axes are disarmed again each step, so panning
    // starts one step after the delay has passed.
    if (isDraggingInPanArea && Time::time < dragPanStartTime + dragPanHoverTime) {
        canPanHoriz = canPanVert = false; // hover delay
    } else if (canPanHoriz || canPanVert) {
        // Away from the edge the finger is near, quadratically faster towards the screen edge.
        float step = panVelocity * Time::smoothDeltaTime;
        // Multiplying by the absolute value squares the deflection but keeps its sign. At -0.5
        // this is -0.25, so with a velocity of 800 the target moves right by 200 units per second.
        targetBoardPosition.x -= vx * std::fabs(vx) * step;
        targetBoardPosition.y -= vy * std::fabs(vy) * step;
    }
    GetSwapTileOnDrag(touch);
}

// The zero-direction ray works as a point query. It hits the collider of a place, not of a tile,
// and the place tells which tile sits there now.
BoardTile* BoardInputManager::GetTileUnder(Vector3 worldPoint) const
{
    const int mask = engine::Physics2D::GetMask("BoardTileCollider");
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(worldPoint.xy(), Vector2::zero(), TileQueryDistance, mask);
    if (!hit) return nullptr;
    auto* place = hit.collider->node()->GetComponent<BoardTileCollider>();
    return place ? place->CurrentBoardTile : nullptr;
}

BoardTile* BoardInputManager::GetTileUnder(Vector2 screenPoint) const
{
    if (!InputCamera()) return nullptr;
    return GetTileUnder(ScreenToWorld(screenPoint));
}

BoardTile* BoardInputManager::GetTileUnder(const Touch& touch) const { return GetTileUnder(touch.position); }

BoardTile* BoardInputManager::GetSwapTileUnderDrag(const Touch& touch, game::DropMethod method, BoardTile* dragged) const
{
    if (!InputCamera() || !dragged) return nullptr;
    switch (method) {
    case DropMethod::Touch:
        return GetTileUnder(touch.position);
    case DropMethod::TileCenter:
        return GetTileUnder(dragged->GetCurrentCenter());
    // Halfway between the finger and the centre of the tile in hand.
    case DropMethod::Midpoint:
        return GetTileUnder((ScreenToWorld(touch.position) + dragged->GetCurrentCenter()) * 0.5f);
    }
    return nullptr;
}

// The dragged tile matches its own type and can pass this test, so callers compare the result with
// DraggedTile themselves.
bool BoardInputManager::isValidSwapCandidate(const BoardTile* dragged, const BoardTile* candidate)
{
    return candidate && dragged && !candidate->IsLocked && candidate->TileType == dragged->TileType;
}

// Tries the midpoint first, then the finger, then the tile's centre, and takes the first valid
// tile. If none is valid, the midpoint's tile is still returned, possibly null, with the flag off,
// so that a drop can show the refusal on it.
BoardTile* BoardInputManager::FindSwapCandidateUnderDrag(const Touch& touch, BoardTile* dragged)
{
    BoardTile* midpoint = GetSwapTileUnderDrag(touch, DropMethod::Midpoint, dragged);
    if (isValidSwapCandidate(dragged, midpoint)) {
        SwapCandidateIsValid = true;
        return midpoint;
    }
    for (DropMethod method : {DropMethod::Touch, DropMethod::TileCenter}) {
        BoardTile* candidate = GetSwapTileUnderDrag(touch, method, dragged);
        if (isValidSwapCandidate(dragged, candidate)) {
            SwapCandidateIsValid = true;
            return candidate;
        }
    }
    SwapCandidateIsValid = false;
    return midpoint;
}

// Roll-over is sent on every drag step over a valid tile, roll-out once when the candidate
// changes. LastSwapCandidate must be updated last, as the comparison needs the tile of the
// previous step.
void BoardInputManager::GetSwapTileOnDrag(const Touch& touch)
{
    if (DraggedTile) SwapCandidate = FindSwapCandidateUnderDrag(touch, DraggedTile);
    if (SwapCandidate && SwapCandidateIsValid && SwapCandidate != DraggedTile && SwapCandidate->Animation)
        SwapCandidate->Animation->OnRollOver();
    if (LastSwapCandidate && LastSwapCandidate != SwapCandidate && LastSwapCandidate != DraggedTile &&
        LastSwapCandidate->Animation)
        LastSwapCandidate->Animation->OnRollOut();
    LastSwapCandidate = SwapCandidate;
}

// LastSwapCandidate is left as the last drag step set it, because drop still tests it.
void BoardInputManager::GetSwapTileOnDrop(const Touch& touch)
{
    if (DraggedTile) SwapCandidate = FindSwapCandidateUnderDrag(touch, DraggedTile);
    if (LastSwapCandidate && LastSwapCandidate != SwapCandidate && LastSwapCandidate != DraggedTile &&
        LastSwapCandidate->Animation)
        LastSwapCandidate->Animation->OnRollOut();
}

// Here DraggedTile is the selected tile, and only the tile under the finger counts; midpoint and
// centre are not tried.
BoardTile* BoardInputManager::GetSwapTileOnTap(const Touch& touch)
{
    if (DraggedTile) {
        SwapCandidate = GetTileUnder(touch.position);
        SwapCandidateIsValid = isValidSwapCandidate(DraggedTile, SwapCandidate);
        LastSwapCandidate = SwapCandidate;
    }
    return SwapCandidate;
}

void BoardInputManager::drop(const Touch& touch)
{
    GetSwapTileOnDrop(touch);
    BoardTile* dragged = DraggedTile;
    BoardTile* candidate = SwapCandidate;

    // Also true when both are null, which is how a finger that never found a tile gets back to
    // Waiting.
    if (dragged == candidate) {
        switch (touchState) {
        case TouchState::Selected:
        case TouchState::Dragging:
            if (dragged && dragged->Animation) {
                dragged->Animation->SnapToBoardPosition();
                dragged->Animation->OnDeselected();
            }
            CancelTouch();
            return;
        case TouchState::DraggingNothing:
            changeTouchState(TouchState::Waiting);
            return;
        case TouchState::JustTouchedTile:
            // By 0.2 seconds a moved or stationary touch has normally become a drag, so the 0.5
            // second limit matters when no such event came in between.
            if (travel(touch.position) < normalizedMoveDistanceThreshold &&
                Time::time < startDragTime + selectTimeThreshold) {
                // A quick tap selects: the tile stays selected until the next release.
                changeTouchState(TouchState::Selected);
                if (dragged && dragged->Animation) {
                    dragged->Animation->SnapToBoardPosition();
                    dragged->Animation->OnSelected();
                }
                // No CancelTouch here: DraggedTile has to survive as the selection for tapToSwap.
                return;
            }
            CancelTouch();
            return;
        case TouchState::Waiting:
            return;
        }
        return;
    }

    // After a pinch a selected tile stays selected.
    if (touchState != TouchState::JustTouchedTile && touchState != TouchState::Dragging) return;
    if (!dragged) return;

    // A swap needs a candidate from an earlier drag step. A tile released before any drag step
    // goes home, even over a matching tile.
    if (LastSwapCandidate) {
        if (SwapCandidateIsValid) {
            LastSwapCandidate = nullptr;
            playSfx("DropTile");
            swapTiles(dragged, candidate);
            if (candidate->Animation) candidate->Animation->OnRollOut();
            if (dragged->Animation) dragged->Animation->OnDrop();
            CancelTouch();
            return;
        }
        if (candidate && candidate->Animation) {
            // Refused: the tile under the drop says no.
            candidate->Animation->OnRollOut();
            candidate->Animation->OnJiggle();
        }
    }

    // The dragged tile flies back to its place.
    if (dragged->Animation)
        dragged->Animation->TweenTo(dragged->CurrentPositionOnBoard, dragged->CurrentRotationOnBoard, nullptr);
    dragged->SetColliderEnabled(true);
    if (dragged->Animation) dragged->Animation->OnDrop();
    CancelTouch();
}

void BoardInputManager::tapToSwap(const Touch& touch)
{
    // The second touch's own Began and Moved frames were ignored: only its release point counts.
    GetSwapTileOnTap(touch);
    BoardTile* selected = DraggedTile;
    BoardTile* candidate = SwapCandidate;
    // Releasing on the selected tile deselects it, and a matching tile is swapped. A mismatch
    // jiggles and empty space does nothing, but the selection ends in every case.
    if (candidate == selected) {
        if (selected && selected->Animation) selected->Animation->OnDeselected();
    } else if (candidate && SwapCandidateIsValid) {
        if (selected->Animation) selected->Animation->OnDrop();
        swapTiles(selected, candidate);
    } else if (candidate) {
        if (candidate->Animation) candidate->Animation->OnJiggle();
    }
    CancelTouch();
}

void BoardInputManager::cancelledTouch()
{
    // The system took the finger away: a tile in hand goes home without a move, a selection stays.
    if (touchState == TouchState::Selected) return;
    BoardTile* dragged = DraggedTile;
    if (dragged && (touchState == TouchState::JustTouchedTile || touchState == TouchState::Dragging)) {
        // The tile highlighted by the last drag step must be told, since no drop follows to roll
        // it out.
        if (LastSwapCandidate && LastSwapCandidate != dragged && LastSwapCandidate->Animation)
            LastSwapCandidate->Animation->OnRollOut();
        if (dragged->Animation) {
            dragged->Animation->TweenTo(dragged->CurrentPositionOnBoard, dragged->CurrentRotationOnBoard, nullptr);
            dragged->Animation->OnDrop();
        }
    }
    CancelTouch();
}

void BoardInputManager::swapTiles(BoardTile* primary, BoardTile* secondary)
{
    // The listener may end the level; keep the board we swap on.
    Board* target = board;
    // With neither a listener nor a GameManager the board still makes the swap; it just goes
    // unreported.
    IBoardInputListener* listener = Listener ? Listener : GameManager::Instance();
    if (listener) listener->SwapTiles(primary, secondary);
    if (target) target->SwapTiles(primary, secondary);
}

// The state is reset even with nothing in hand. The locals in drop and tapToSwap exist because the
// held pointers are cleared here.
void BoardInputManager::CancelTouch()
{
    changeTouchState(TouchState::Waiting);
    if (!DraggedTile) return;
    DraggedTile->SetColliderEnabled(true);
    if (DraggedTile->Animation) DraggedTile->Animation->CancelAnimations();
    DraggedTile = nullptr;
    if (SwapCandidate) SwapCandidate->SetColliderEnabled(true);
    SwapCandidate = LastSwapCandidate = nullptr;
    normalizedTouchStartPosition = {0, 0};
}

bool BoardInputManager::IsTouching() const { return Input::touchCount() > 0 || Input::GetMouseButton(0); }

// Both axes are divided by the same length, so a distance means the same in each direction. On a
// 1000 by 2000 portrait screen the divisor is 2000 and 60 pixels become 0.03. A screen without
// size leaves the point unchanged.
Vector2 BoardInputManager::NormalizePointToScreen(Vector2 point)
{
    engine::Rect safe = engine::Screen::safeArea();
    float d = float(safe.width > safe.height ? engine::Screen::width() : engine::Screen::height());
    return d > 0 ? point / d : point;
}

void BoardInputManager::playSfx(const std::string& name) const
{
    // A PlaySfx callback replaces the audio manager; with neither, the sound is skipped.
    if (PlaySfx)
        PlaySfx(name);
    else if (audio::AudioManager* audioManager = audio::AudioManager::Instance())
        audioManager->PlaySfx(name);
}

} // namespace spectrel::game
