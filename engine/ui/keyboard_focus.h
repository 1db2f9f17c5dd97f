#pragma once
// Buttons by keyboard: Tab and Shift+Tab (and the arrows, when no board takes them) move a ring over
// the buttons and toggles a touch can reach, and Enter or Space taps the one under the ring.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Image;
class Node;

class KeyboardFocus : public Component {
public:
    // Builds the focus and the ring's own canvas over everything else; the ring is drawn in `ringColour`.
    static KeyboardFocus* Build(Color ringColour);
    static KeyboardFocus* Current();

    // A button or toggle the player can see and reach: active, interactable, not faded out, and the
    // first thing a touch at its centre meets (no blocker, cover or popup over it).
    static bool IsReachable(const Node* node);
    // Every reachable control, in hierarchy order.
    static std::vector<Node*> Reachable();
    // The reachable controls in reading order: rows from the top, each left to right.
    static std::vector<Node*> TabOrder();

    // The focused control's name; empty while nothing has the focus.
    std::string FocusName() const;
    bool HasFocus() const { return Focused() != nullptr; }
    // Another part of the game (a board under the keyboard) takes the arrow keys for this frame.
    static void ClaimArrows();
    // Drops the focus and hides the ring.
    void Clear();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    Node* Focused() const;
    void Move(Node* to);
    void PlaceRing();

    Node* focused = nullptr; // checked against the reachable controls before every use
    Image* ring = nullptr;
    int tapFrames = 0;
    Vector2 tapAt;
};

} // namespace engine
