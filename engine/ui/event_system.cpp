/*
 * Turns mouse and touch input into down, up, click and drag calls on interface components. Process
 * feeds each pointer to Step, which runs Press, Move or Release on that pointer's stored state.
 * Press picks the nodes that will hear the rest of the gesture, and Release drops them. Hit tests
 * walk the canvases in the same order as drawing, so the graphic seen on top is the one found.
 */
#include "engine/ui/event_system.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

float EventSystem::dragThreshold = 10;

namespace {
// A node pointer held across frames and callbacks, during which the node may be deleted.
struct NodeRef {
    Node* node = nullptr;
    std::weak_ptr<void> alive;
    void Set(Node* n)
    {
        node = n;
        alive = n ? n->Lifetime() : std::weak_ptr<void>();
    }
    // The lifetime token is tested before the node is touched; the other order could read freed
    // memory.
    Node* Get() const { return node && !alive.expired() && !node->IsDestroyed() ? node : nullptr; }
};

// One pointer's gesture from press to release. The three nodes can differ, for example a button
// inside a draggable list.
struct PointerState {
    PointerEventData data;
    NodeRef press;      // node of the down handler (receives up)
    NodeRef clickNode;  // node of the click handler at press time
    NodeRef drag;       // node of the drag handler
    bool down = false;
};

// Keyed by pointer id, with -1 for the mouse. Map references survive inserts of other ids, but not
// the erase of their own entry.
std::map<int, PointerState>& Pointers()
{
    static std::map<int, PointerState> p;
    return p;
}

// The first node from `from` upwards with an active, enabled component implementing I.
template <typename I>
Node* FindHandler(Node* from, I** out = nullptr)
{
    for (Node* n = from; n; n = n->parent()) {
        for (auto& c : n->Components()) {
            if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
            if (I* h = dynamic_cast<I*>(c.get())) {
                if (out) *out = h;
                return n;
            }
        }
    }
    return nullptr;
}

// Every handler on the node gets the event (a pager next to a scroll view hears its drags too).
template <typename I, typename F>
void Send(Node* n, F&& call)
{
    if (!n) return;
    // Collected before any call, because a handler may add or remove components and upset a loop
    // over the node's list.
    std::vector<I*> handlers;
    for (auto& c : n->Components()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        if (I* h = dynamic_cast<I*>(c.get())) handlers.push_back(h);
    }
    for (I* h : handlers) call(*h);
}

// The point must lie in the rect of each enabled mask from this node up to the root, so content
// scrolled out of view takes no presses.
bool InsideMasks(const Node& n, Vector2 p)
{
    for (const Node* a = &n; a; a = a->parent())
        if (RectMask2D* m = a->GetComponent<RectMask2D>())
            if (m->IsEnabled())
                if (RectTransform* rt = a->GetComponent<RectTransform>())
                    if (!rt->ContainsScreenPoint(p)) return false;
    return true;
}

// Visits nodes in draw order and lets each later hit overwrite the earlier one, so what remains in
// hit is the graphic drawn last.
void Collect(Node& n, Vector2 p, bool blocks, Graphic*& hit)
{
    if (!n.activeSelf()) return;
    // A blocked parent blocks its children too, unless a child's group ignores parent groups and
    // brings its own setting.
    for (auto& c : n.Components())
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && !c->IsDestroyed() && g->IsEnabled())
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    if (blocks)
        for (auto& c : n.Components())
            if (auto* g = dynamic_cast<Graphic*>(c.get());
                g && !c->IsDestroyed() && g->IsEnabled() && g->raycastTarget && g->Raycast(p) && InsideMasks(n, p))
                hit = g;
    for (size_t i = 0; i < n.children().size(); ++i) Collect(*n.children()[i], p, blocks, hit);
}

void Press(PointerState& s, Vector2 pos)
{
    s = PointerState{};
    s.down = true;
    s.data.position = s.data.pressPosition = pos;
    Graphic* hit = EventSystem::RaycastTopmost(pos);
    // The pointer still counts as down, but with no nodes stored its moves and release reach
    // nobody.
    if (!hit) return;
    Node* target = hit->node();
    // Chosen before the interactable check, so a drag can start over a group that refuses presses.
    // A begin-drag handler anywhere above wins over a nearer plain drag handler.
    s.drag.Set(FindHandler<IBeginDragHandler>(target) ? FindHandler<IBeginDragHandler>(target) : FindHandler<IDragHandler>(target));
    // A group that is not interactable swallows the press: nothing below it gets it either.
    if (!CanvasGroup::EffectiveInteractable(target)) return;
    Node* downNode = FindHandler<IPointerDownHandler>(target);
    Node* clickNode = FindHandler<IPointerClickHandler>(target);
    // The click node stands in when nothing handles down, because Release looks at clicks only if
    // a press node is set.
    s.press.Set(downNode ? downNode : clickNode);
    s.clickNode.Set(clickNode);
    s.data.pointerPress = s.press.Get();
    Send<IPointerDownHandler>(downNode, [&](IPointerDownHandler& h) { h.OnPointerDown(s.data); });
}

void Move(PointerState& s, Vector2 pos)
{
    s.data.delta = pos - s.data.position;
    s.data.position = pos;
    Node* drag = s.drag.Get();
    if (!drag) return;
    // Measured from the press point, not the last move: with a threshold of 10, straight steps of
    // 4 and then 6 pixels start the drag on the second.
    if (!s.data.dragging && Vector2::Distance(pos, s.data.pressPosition) >= EventSystem::dragThreshold) {
        s.data.dragging = true;
        s.data.pointerDrag = drag;
        Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(s.data); });
        // A drag taken by another element ends the press: no click when the finger lifts.
        if (Node* press = s.press.Get(); press && press != drag) {
            Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(s.data); });
            // With both cleared, Release sends neither a second up nor a click.
            s.press.Set(nullptr);
            s.clickNode.Set(nullptr);
        }
    }
    // Also runs on the move that starts the drag, so the handler gets its first OnDrag right after
    // OnBeginDrag.
    if (s.data.dragging && s.data.delta.SqrMagnitude() > 0)
        Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(s.data); });
}

void Release(PointerState& s, Vector2 pos)
{
    // Lifting at a new position counts as a move first, which may start a drag and so cancel the
    // click.
    if (pos != s.data.position) Move(s, pos);
    if (Node* press = s.press.Get()) {
        Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(s.data); });
        // Looked up after the up handlers have run, since they may have destroyed the node.
        Node* clickNode = s.clickNode.Get();
        Graphic* hit = EventSystem::RaycastTopmost(pos);
        Node* under = hit ? FindHandler<IPointerClickHandler>(hit->node()) : nullptr;
        // A click needs the lift to be over an element whose nearest click handler is the node
        // found at press; sliding off cancels it, sliding off and back does not.
        if (clickNode && under == clickNode && CanvasGroup::EffectiveInteractable(hit->node()))
            Send<IPointerClickHandler>(clickNode, [&](IPointerClickHandler& h) { h.OnPointerClick(s.data); });
    }
    if (s.data.dragging)
        if (Node* drag = s.drag.Get()) Send<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(s.data); });
    s = PointerState{};
}

void Step(int id, bool pressed, bool released, bool held, Vector2 pos)
{
    auto& ptrs = Pointers();
    PointerState& s = ptrs[id];
    s.data.pointerId = id;
    if (pressed) {
        // A new press with the old one still open ends the old gesture first, so its handlers get
        // their up and end-drag.
        if (s.down) Release(s, pos);
        Press(s, pos);
        s.data.pointerId = id;
        // A tap that starts and ends within one frame runs both halves here. After the erase, s
        // must not be used.
        if (released) {
            Release(s, pos);
            ptrs.erase(id);
        }
        return;
    }
    // Movement without a press is not tracked, so the entry made by the lookup above is dropped
    // again.
    if (!s.down) {
        ptrs.erase(id);
        return;
    }
    // Not being held counts as a release even when none was reported.
    if (released || !held) {
        Release(s, pos);
        ptrs.erase(id);
        return;
    }
    if (pos != s.data.position) Move(s, pos);
}
} // namespace

Graphic* EventSystem::RaycastTopmost(Vector2 p)
{
    auto canvases = Canvas::ActiveCanvases();
    // Canvases come in draw order, so going backwards tests the topmost first and the first hit
    // wins.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        (*it)->UpdateLayout();
        Graphic* hit = nullptr;
        Collect(*(*it)->node(), p, true, hit);
        if (hit) return hit;
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUI(Vector2 screenPosition) { return RaycastTopmost(screenPosition) != nullptr; }

bool EventSystem::IsPointerOverGameObject(int pointerId)
{
    for (const Touch& t : Input::touches())
        if (t.fingerId == pointerId) return IsPointerOverUI(t.position);
    return IsPointerOverUI(Input::mousePosition().xy());
}

void EventSystem::Process()
{
    Vector2 mouse = Input::mousePosition().xy();
    bool mDown = Input::GetMouseButtonDown(0), mUp = Input::GetMouseButtonUp(0), mHeld = Input::GetMouseButton(0);
    // An existing entry also brings the mouse here, so an open press is closed even if the
    // button's release was missed.
    if (mDown || mUp || mHeld || Pointers().count(-1)) Step(-1, mDown, mUp, mHeld, mouse);
    for (const Touch& t : Input::touches()) {
        bool began = t.phase == TouchPhase::Began;
        bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        Step(t.fingerId, began, ended, !ended, t.position);
    }
    // Fingers that vanished without an end (input reset) let go where they were.
    for (auto it = Pointers().begin(); it != Pointers().end();) {
        // The mouse is left out because the step above has already settled it.
        bool live = it->first == -1 || Input::HasTouch(it->first);
        if (!live && it->second.down) {
            // The entry is copied and erased first, so Release works on its own copy and the loop
            // already holds the next entry.
            PointerState s = it->second;
            it = Pointers().erase(it);
            Release(s, s.data.position);
        } else {
            ++it;
        }
    }
}

// Drops open gestures silently: no up or end-drag is sent.
void EventSystem::Reset() { Pointers().clear(); }

} // namespace engine
