#pragma once
// Teaches the gestures by performing them: a hand moves over the board while synthetic touches go
// into the board input, so the tiles really move (the hand's swaps are not counted as the player's),
// and says in words what it shows. Also plays hints, whose swaps do count.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/tween/sequence.h"
#include "lib/data/tutorial_def.h"

namespace engine {
class Canvas;
class CanvasGroup;
class Image;
class Label;
class Node;
class RectTransform;
class Sprite;
} // namespace engine

namespace spectrel::ui {
class SimpleAnim;
}

namespace spectrel::game {

class Board;
class BoardInputManager;
class BoardTile;

class TutorialAnimator : public engine::Component {
public:
    static constexpr float dragSpeed = 560; // interface units per second

    engine::Canvas* Canvas = nullptr; // the tutorial layer; its size scales the two-finger drag
    game::BoardInputManager* BoardInputManager = nullptr;
    engine::Node* InputBlocker = nullptr; // covers the screen while a demonstration runs
    engine::CanvasGroup* Tooltip = nullptr;
    engine::Label* TooltipText = nullptr;
    engine::Image* TooltipImage = nullptr;
    engine::RectTransform* HandTransform = nullptr; // its children are the hand icons
    engine::CanvasGroup* HandFader = nullptr;
    engine::Node* OneFingerIcon = nullptr;
    engine::Node* ZoomInIcon = nullptr;
    engine::Node* ZoomOutIcon = nullptr;
    engine::Node* TwoFingerDragIcon = nullptr;
    engine::Node* MouseIcon = nullptr; // the pinch demonstration's picture for a mouse player
    // Whether the player points with a mouse; none asks the platform (no touch screen: a mouse).
    std::optional<bool> PointerIsMouse;
    ui::SimpleAnim* PinchAnim = nullptr; // frame animation of a pinching hand

    // Plays the tutorial of the definition's kind and ends when it is over.
    engine::Routine PlayTutorial(data::TutorialDef tutorialDef);
    // Drags the pair of tiles the board proposes; does nothing on a board with no tile out of place.
    engine::Routine DoHint();
    void ShowTutorialText(const std::string& textId, std::shared_ptr<engine::Sprite> iconSprite);
    engine::Routine HideTutorialText();
    // Takes the instruction away at once (another level begins).
    void ClearTutorialText();
    bool UsesMouseHints() const;

    engine::Node* CurrentHandIcon() const { return handIcon; }

protected:
    void Start() override;

private:
    using Touch = engine::Touch;

    void SetHandIcon(engine::Node* icon);
    engine::Node* PinchIcon(engine::Node* fingers) const;
    engine::Routine DoDragSwapTutorial(data::TutorialDef tutorialDef);
    engine::Routine DoTapSwapTutorial(data::TutorialDef tutorialDef);
    engine::Routine DoPinchZoomTutorial();
    engine::Routine DoDragSwapTiles(BoardTile* tileToTouch, BoardTile* tileToSwap);
    engine::Routine DoTapSwapTiles(BoardTile* tileToTouch, BoardTile* tileToSwap);
    engine::Sequence CreateHandFadeSequence(bool isFadingIn, bool doZoom);
    engine::Sequence CreateTapAndReleaseSequence(engine::Vector2 point);
    engine::Sequence CreatePinchStart(engine::Vector2 touch1, engine::Vector2 touch2);
    engine::Sequence CreatePinchMove(engine::Vector2 touch1Start, engine::Vector2 touch1End, engine::Vector2 touch2Start,
                                     engine::Vector2 touch2End, float duration);
    engine::Sequence CreatePinchEnd();

    Board* CurrentBoard() const;
    // The two tiles a swap tutorial names, or false (logged) when the board has no such tiles.
    bool GetTutorialPair(const data::TutorialDef& tutorialDef, BoardTile*& tileToTouch, BoardTile*& tileToSwap) const;
    engine::Vector2 WorldToScreenPoint(engine::Vector3 world) const;
    engine::Vector2 ScreenToUIPoint(engine::Vector2 screen) const;
    engine::Vector2 CanvasSize() const;
    void PlaceHand(engine::Vector2 screen);
    void ShowHandImage(bool visible);
    void BlockInput(bool blocked);
    void SendTouch(engine::TouchPhase phase, engine::Vector2 position);

    engine::Image* handImage = nullptr;
    engine::Node* handIcon = nullptr;
    Touch syntheticTouch;  // the one-finger demonstrations
    Touch pinchTouch1, pinchTouch2;
};

} // namespace spectrel::game
