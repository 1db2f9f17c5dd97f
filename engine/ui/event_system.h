#pragma once
// Pointer dispatch for the interface: each frame the mouse and every touch are hit-tested against
// the canvases; down, up and click go to the topmost raycast target whose CanvasGroups let
// pointers through (blocksRaycasts), and only when they are interactable. Drags go to the nearest
// drag handler above the pressed element.
#include "engine/core/math.h"

namespace engine {

class Node;
class Graphic;

struct PointerEventData {
    int pointerId = -1;          // -1 the left mouse button, otherwise the touch's finger id
    Vector2 position;            // screen pixels, y up
    Vector2 pressPosition;
    Vector2 delta;               // movement since the last event
    int clickCount = 1;
    bool dragging = false;
    Node* pointerPress = nullptr; // node that received the down
    Node* pointerDrag = nullptr;  // node whose handler receives the drag
};

class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };

class EventSystem {
public:
    // Reads this frame's pointers from Input and dispatches (the game loop calls it after input).
    static void Process();
    // True when a screen point (pixels, y up) is over an interface element that takes pointers.
    static bool IsPointerOverUI(Vector2 screenPosition);
    // The same for a pointer: -1 (or any id that is not a current touch) means the mouse.
    static bool IsPointerOverGameObject(int pointerId = -1);
    // Topmost graphic that takes pointers at the point, or nullptr.
    static Graphic* RaycastTopmost(Vector2 screenPosition);

    static float dragThreshold; // pixels before a press becomes a drag
    // Forgets pressed and dragged elements (tests; scene resets).
    static void Reset();
};

} // namespace engine
