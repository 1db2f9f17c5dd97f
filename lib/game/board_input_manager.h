#pragma once
// Turns touches on the game screen into tile swaps (drag-to-swap and tap-to-swap), and two-finger
// gestures into zooming and panning of the board; eases camera and board towards their targets.
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace engine {
class Camera;
class Node;
} // namespace engine

namespace spectrel::game {

class Board;
class BoardTile;

enum class TouchState { Waiting = 0, JustTouchedTile = 1, Selected = 2, Dragging = 3, DraggingNothing = 4 };
enum class DropMethod { Touch = 0, TileCenter = 1, Midpoint = 2 };
enum class ZoomLerpSpeed { Instant = 0, Default = 1, Slow = 2 };

// The level flow that counts and records a move before the board animates it (GameManager).
class IBoardInputListener {
public:
    virtual ~IBoardInputListener() = default;
    virtual void SwapTiles(BoardTile* primary, BoardTile* secondary) = 0;
};

class BoardInputManager : public engine::Component {
public:
    using Touch = engine::Touch;

    engine::Camera* Camera = nullptr; // the orthographic camera showing the board; the main camera when unset
    BoardTile* DraggedTile = nullptr; // picked up or selected
    BoardTile* LastSwapCandidate = nullptr;
    BoardTile* SwapCandidate = nullptr;
    bool SwapCandidateIsValid = false;
    bool InputEnabled = false;
    bool MoveTilesInputEnabled = true;
    bool ZoomInputEnabled = true;
    bool MoveBoardInputEnabled = true;
    bool ZoomLerpEnabled = true;
    game::ZoomLerpSpeed ZoomLerpSpeed = game::ZoomLerpSpeed::Default;
    float ZoomedOutOrtho = 0;
    float ZoomedInOrtho = 0;

    // Told about every accepted swap before the board animates it; GameManager's instance when null.
    IBoardInputListener* Listener = nullptr;
    // Plays a sound effect by name ("PickUpTile", "DropTile"); the AudioManager's instance when empty.
    std::function<void(const std::string&)> PlaySfx;

    void AttachBoard(Board* board);
    void DetachBoard();
    Board* AttachedBoard() const { return board; }
    void Enable() { InputEnabled = true; }
    void Disable() { InputEnabled = false; }
    // Aims the easing at the zoomed-out, centred view.
    void ResetBoardPosition();
    // Tweens back to the zoomed-out, centred view with input off, and ends when it is there.
    engine::Routine WaitForResetBoardPosition(game::ZoomLerpSpeed zoomLerpSpeed);

    void ProcessTouches();
    void HandleTouch(const Touch& touch);
    void HandlePinchStart(const Touch& touch1, const Touch& touch2);
    void HandlePinchMove(const Touch& touch1, const Touch& touch2);
    void HandlePinchEnd();
    // One easing step of camera and board.
    void UpdateCameraPinchZoom();

    bool IsZoomedIn() const;
    bool IsZoomedOut() const;
    // The game screen shows its zoom-out button while this holds.
    bool IsZoomedInOrOffCenter() const;
    bool IsTouching() const;
    // Abandons the current pick-up or selection.
    void CancelTouch();
    static engine::Vector2 NormalizePointToScreen(engine::Vector2 point);
    void Debug_ZoomIn();
    void Debug_ZoomOut() { ResetBoardPosition(); }

    // The tile a tap at this screen point would exchange the selected tile with.
    BoardTile* GetSwapTileOnTap(const Touch& touch);

    // Read-only views for the screens and tests.
    game::TouchState CurrentTouchState() const { return touchState; }
    bool IsPinching() const { return isPinching; }
    engine::Vector3 TargetBoardPosition() const { return targetBoardPosition; }
    float TargetOrtho() const { return targetOrtho; }
    engine::Vector3 InitialBoardPosition() const { return initialBoardPosition; }

    static constexpr bool allowDoubleTapToZoom = false;
    static constexpr float normalizedMoveDistanceThreshold = 0.03f;
    static constexpr float dragTimeThreshold = 0.2f;
    static constexpr float selectTimeThreshold = 0.5f;
    static constexpr float maxZoomFactor = 1.8f;
    static constexpr float zoomLerpDefault = 8;
    static constexpr float zoomLerpSlow = 3;
    static constexpr float dragPanMarginHoriz = 0.3f;
    static constexpr float dragPanHoverTime = 0.5f;
    static constexpr float panVelocity = 800;

protected:
    void Awake() override;
    void Update() override;

private:
    void forgetHeldTiles();
    engine::Camera* InputCamera() const;
    engine::Vector3 ScreenToWorld(engine::Vector2 screen) const;
    float ContainerScale() const; // uniform scale of the board's parent container
    void changeTouchState(game::TouchState state) { touchState = state; }
    void startDrag(BoardTile* tile, engine::Vector2 position);
    BoardTile* GetTileUnder(engine::Vector2 screenPoint) const;
    BoardTile* GetTileUnder(engine::Vector3 worldPoint) const;
    BoardTile* GetTileUnder(const Touch& touch) const;
    BoardTile* GetSwapTileUnderDrag(const Touch& touch, game::DropMethod method, BoardTile* dragged) const;
    static bool isValidSwapCandidate(const BoardTile* dragged, const BoardTile* candidate);
    BoardTile* FindSwapCandidateUnderDrag(const Touch& touch, BoardTile* dragged);
    void GetSwapTileOnDrag(const Touch& touch);
    void GetSwapTileOnDrop(const Touch& touch);
    // Edge-pan deflection per axis for a finger at this screen point; updates the band timing.
    engine::Vector2 computeEdgePan(engine::Vector2 screenPoint);
    void dragStep(const Touch& touch, engine::Vector2 pan);
    void drop(const Touch& touch);
    void tapToSwap(const Touch& touch);
    void cancelledTouch();
    void clampBoardPositionToCamera();
    void swapTiles(BoardTile* primary, BoardTile* secondary);
    void playSfx(const std::string& name) const;
    float travel(engine::Vector2 screenPoint) const;

    Board* board = nullptr;
    engine::Vector3 initialBoardPosition;
    engine::Node* cachedBoardTransform = nullptr;
    engine::Vector3 targetBoardPosition;
    float targetOrtho = 0;
    engine::Vector3 lastMousePosition;
    engine::Vector2 normalizedTouchStartPosition;
    engine::Vector3 touchOffset;
    game::TouchState touchState = game::TouchState::Waiting;
    bool isPinching = false;
    float startDragTime = 0;
    bool currentTouchSequenceHasIncludedPinching = false;
    bool canPanHoriz = false;
    bool canPanVert = false;
    int previousTouchCount = 0;
    engine::Vector3 pinchStartAverageTouchPosition;
    float pinchStartDistance = 0;
    float pinchStartOrtho = 0;
    engine::Vector3 pinchStartBoardPos;
    int fingerID = -1;

    // Shared by every instance: one finger drags at a time.
    static inline bool isDraggingInPanArea = false;
    static inline float dragPanStartTime = 0;
};

} // namespace spectrel::game
