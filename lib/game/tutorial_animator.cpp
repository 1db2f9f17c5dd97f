/*
 * Plays scripted hand demonstrations on the board: a drag swap, a tap swap, a pinch zoom, and a
 * hint that reuses the drag. Each builds one tween sequence that moves the hand picture and, in
 * step with it, feeds made-up touches to the board input, so the board reacts as it would to a
 * finger. The player is shut out first by the blocker and by disabling the input manager, and let
 * back in when the sequence completes. PlayTutorial also shows the instruction text and holds a
 * guard that keeps the moves uncounted. The hand image, the synthetic touch and the two pinch
 * touches are members shared by the steps.
 */
#include "lib/game/tutorial_animator.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "lib/game/board.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/board_tile.h"
#include "lib/game/game_manager.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/settings/game_config.h"
#include "lib/ui/simple_anim.h"

namespace spectrel::game {

using engine::Sequence;
using engine::TouchPhase;
using engine::Tween;
using engine::Vector2;
using engine::Vector3;

namespace {

// The hand's swaps are not the player's: moves go uncounted while it plays, and count again however
// the demonstration ends (a routine stopped half-way included).
class UncountedMoves {
public:
    // Remembers the manager found at the start, so the destructor acts on the same one. Without a
    // manager the guard does nothing.
    UncountedMoves() : manager(GameManager::Instance())
    {
        if (manager) manager->CountMoves = false;
    }
    ~UncountedMoves()
    {
        if (manager) manager->CountMoves = true;
    }
    // A copy would switch counting back on when it was destroyed, while the first guard was still
    // in use.
    UncountedMoves(const UncountedMoves&) = delete;
    UncountedMoves& operator=(const UncountedMoves&) = delete;

private:
    GameManager* manager;
};

// DragSwap leaves the switch and shares the final return, which also covers a value outside the
// enum.
const char* InstructionKey(data::TutorialType type, bool mouse)
{
    switch (type) {
    case data::TutorialType::TapSwap: return "tutorial_tap_swap";
    case data::TutorialType::PinchZoom: return mouse ? "tutorial_pinch_zoom_mouse" : "tutorial_pinch_zoom";
    case data::TutorialType::DragSwap: break;
    }
    return "tutorial_drag_swap";
}

} // namespace

// A mouse player zooms with Ctrl and the wheel: show them a mouse, not two fingers.
engine::Node* TutorialAnimator::PinchIcon(engine::Node* fingers) const { return UsesMouseHints() && MouseIcon ? MouseIcon : fingers; }

// An explicit PointerIsMouse wins; when it is unset, a device without a touch screen counts as a
// mouse device.
bool TutorialAnimator::UsesMouseHints() const { return PointerIsMouse.value_or(!engine::Input::TouchScreenPresent()); }

void TutorialAnimator::Start()
{
    if (InputBlocker) InputBlocker->SetActive(false);
    if (Tooltip) Tooltip->node()->SetActive(false);
    SetHandIcon(nullptr);
}

// Shows the one child of the hand that matches and hides its siblings; null hides them all. The
// image is taken from the matching child, so an icon that is not a direct child of the hand leaves
// handImage null, and ShowHandImage then does nothing.
void TutorialAnimator::SetHandIcon(engine::Node* icon)
{
    handIcon = icon;
    handImage = nullptr;
    if (HandTransform)
        for (const auto& child : HandTransform->node()->children()) {
            bool shown = child.get() == icon;
            child->SetActive(shown);
            if (shown) handImage = child->GetComponent<engine::Image>();
        }
    engine::Log::Info("Hand icon set to " + (icon ? icon->name : std::string("none")));
}

// The game manager's board goes first; the board attached to the input manager is the fallback,
// and the result may be null.
Board* TutorialAnimator::CurrentBoard() const
{
    if (GameManager* manager = GameManager::Instance(); manager && manager->CurrentBoard) return manager->CurrentBoard;
    return BoardInputManager ? BoardInputManager->AttachedBoard() : nullptr;
}

// Prefers the camera of the board input, so that the touches sent back to it land where it sees
// the tile. With no camera at all, world x and y pass through as they are.
Vector2 TutorialAnimator::WorldToScreenPoint(Vector3 world) const
{
    engine::Camera* cam = BoardInputManager && BoardInputManager->Camera ? BoardInputManager->Camera : engine::Camera::main();
    return cam ? cam->WorldToScreenPoint(world).xy() : world.xy();
}

// Uses the canvas rectangle when there is one, otherwise divides by the scale factor: at a factor
// of 2, (200, 100) becomes (100, 50). Without a canvas, or with a factor of 0, the point comes
// back unchanged.
Vector2 TutorialAnimator::ScreenToUIPoint(Vector2 screen) const
{
    if (!Canvas) return screen;
    if (auto* rect = Canvas->node()->GetComponent<engine::RectTransform>()) return rect->ScreenToLocalPoint(screen);
    float f = Canvas->scaleFactor();
    return f > 0 ? screen / f : screen;
}

// The canvas size in interface units, or the screen size divided by the scale factor when no
// rectangle is found. A missing or zero factor counts as 1, which avoids dividing by zero.
Vector2 TutorialAnimator::CanvasSize() const
{
    if (Canvas)
        if (auto* rect = Canvas->node()->GetComponent<engine::RectTransform>()) {
            engine::Rect r = rect->rect();
            return {r.width, r.height};
        }
    float f = Canvas && Canvas->scaleFactor() > 0 ? Canvas->scaleFactor() : 1;
    return Vector2{float(engine::Screen::width()), float(engine::Screen::height())} / f;
}

void TutorialAnimator::PlaceHand(Vector2 screen)
{
    // An overlay canvas's world space is screen pixels.
    if (HandTransform) HandTransform->node()->SetPosition({screen.x, screen.y, 0});
}

void TutorialAnimator::ShowHandImage(bool visible)
{
    if (handImage) handImage->SetEnabled(visible);
}

void TutorialAnimator::BlockInput(bool blocked)
{
    if (InputBlocker) InputBlocker->SetActive(blocked);
}

// Reuses one touch so that each event builds on the last.
void TutorialAnimator::SendTouch(TouchPhase phase, Vector2 position)
{
    syntheticTouch.fingerId = 0;
    syntheticTouch.tapCount = 1;
    syntheticTouch.phase = phase;
    // Has to run before the position is overwritten: going from (100, 50) to (110, 50) gives a
    // delta of (10, 0). Began and Ended report no movement.
    syntheticTouch.deltaPosition = phase == TouchPhase::Moved ? position - syntheticTouch.position : Vector2::zero();
    syntheticTouch.deltaTime = engine::Time::deltaTime;
    syntheticTouch.position = position;
    if (BoardInputManager) BoardInputManager->HandleTouch(syntheticTouch);
}

Sequence TutorialAnimator::CreateHandFadeSequence(bool isFadingIn, bool doZoom)
{
    Sequence sequence = Sequence::Create().SetTarget(this);
    if (HandFader) sequence.Insert(0, HandFader->Fade(isFadingIn ? 1.0f : 0.0f, 0.3f));
    // A finger pressing: the hand shrinks a little while it fades in.
    if (doZoom && HandTransform) sequence.Insert(0, Tween::Scale(HandTransform->node(), isFadingIn ? 0.9f : 1.0f, 0.3f));
    if (!HandFader && !(doZoom && HandTransform)) sequence.AppendInterval(0.3f); // same timing without a hand
    return sequence;
}

// Both indices are looked up in the tile list of the first entry's ShapeGroup. On failure both
// outputs are null and the reason is logged, so callers must test the result before using the
// tiles.
bool TutorialAnimator::GetTutorialPair(const data::TutorialDef& tutorialDef, BoardTile*& tileToTouch,
                                       BoardTile*& tileToSwap) const
{
    tileToTouch = tileToSwap = nullptr;
    Board* board = CurrentBoard();
    if (!board) {
        engine::Log::Error("TutorialAnimator: no board to play the tutorial on");
        return false;
    }
    const auto& byType = board->BoardTilesByType();
    auto found = byType.find(tutorialDef.TutorialTileSwapFirst.ShapeGroup);
    int32_t first = tutorialDef.TutorialTileSwapFirst.TileIndex, second = tutorialDef.TutorialTileSwapSecond.TileIndex;
    // Negative indices are ruled out before the casts to size_t, which would turn them into huge
    // values.
    if (found == byType.end() || first < 0 || second < 0 || size_t(first) >= found->second.size() ||
        size_t(second) >= found->second.size()) {
        engine::Log::Error("TutorialAnimator: the board has no tiles " + std::to_string(first) + " and " +
                           std::to_string(second) + " of type " + tutorialDef.TutorialTileSwapFirst.ShapeGroup);
        return false;
    }
    tileToTouch = found->second[size_t(first)];
    tileToSwap = found->second[size_t(second)];
    return true;
}

// Takes the definition by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once the routine is suspended.
engine::Routine TutorialAnimator::PlayTutorial(data::TutorialDef tutorialDef)
{
    // Each branch below has to lift this block again: the swap and pinch routines do so when their
    // sequence completes, or at once if they cannot start.
    BlockInput(true);
    // Lives in the coroutine frame, so its destructor runs both at the normal end and when a
    // suspended routine is destroyed.
    UncountedMoves uncounted;
    const bool pinch = tutorialDef.TutorialType == data::TutorialType::PinchZoom;
    const bool pinchAllowed = settings::GameConfigManager::CurrentOrDefault()->AllowPinchZoom;
    // The instruction stays up after the hand has gone, until the level is left.
    if (!pinch || pinchAllowed) ShowTutorialText(InstructionKey(tutorialDef.TutorialType, UsesMouseHints()), nullptr);
    switch (tutorialDef.TutorialType) {
    case data::TutorialType::PinchZoom:
        if (settings::GameConfigManager::CurrentOrDefault()->AllowPinchZoom)
            co_await DoPinchZoomTutorial();
        else
            BlockInput(false);
        break;
    case data::TutorialType::TapSwap:
        co_await DoTapSwapTutorial(tutorialDef);
        break;
    case data::TutorialType::DragSwap:
        co_await DoDragSwapTutorial(tutorialDef);
        break;
    }
    if (tutorialDef.ExplainsLockedTiles) {
        // Waits for the first text to fade out, so its words are not replaced while still visible.
        co_await HideTutorialText();
        ShowTutorialText("tutorial_locked_tiles", nullptr);
    }
}

// Removes the text at once, without the fade of HideTutorialText.
void TutorialAnimator::ClearTutorialText()
{
    if (!Tooltip) return;
    Tooltip->alpha = 0;
    Tooltip->node()->SetActive(false);
}

engine::Routine TutorialAnimator::DoDragSwapTutorial(data::TutorialDef tutorialDef)
{
    BoardTile *tileToTouch, *tileToSwap;
    if (!GetTutorialPair(tutorialDef, tileToTouch, tileToSwap)) {
        // No sequence will run here to lift the block set by PlayTutorial, so it is lifted
        // directly.
        BlockInput(false);
        co_return;
    }
    co_await DoDragSwapTiles(tileToTouch, tileToSwap);
}

engine::Routine TutorialAnimator::DoTapSwapTutorial(data::TutorialDef tutorialDef)
{
    BoardTile *tileToTouch, *tileToSwap;
    if (!GetTutorialPair(tutorialDef, tileToTouch, tileToSwap)) {
        BlockInput(false);
        co_return;
    }
    co_await DoTapSwapTiles(tileToTouch, tileToSwap);
}

// Lets the board choose the pair and plays the same drag as the tutorial. The null test covers
// both a missing board and a board with nothing to suggest, and it comes before any input is
// blocked. No UncountedMoves guard is held, so CountMoves stays as it was.
engine::Routine TutorialAnimator::DoHint()
{
    Board* board = CurrentBoard();
    BoardTile *tileToTouch = nullptr, *tileToSwap = nullptr;
    if (board) board->GetTileForHint(tileToTouch, tileToSwap);
    if (!tileToTouch || !tileToSwap) {
        // Every movable tile is home: nothing to show.
        engine::Log::Info("TutorialAnimator.DoHint: no tile to move");
        co_return;
    }
    co_await DoDragSwapTiles(tileToTouch, tileToSwap);
}

engine::Routine TutorialAnimator::DoDragSwapTiles(BoardTile* tileToTouch, BoardTile* tileToSwap)
{
    BlockInput(true);
    if (BoardInputManager) BoardInputManager->Disable(); // real touches are ignored, synthetic ones go straight in
    SetHandIcon(OneFingerIcon);

    // The positions are read once, before the drag starts. The swap may move the tiles, but the
    // hand and touches keep to these points.
    Vector3 fromWorld = tileToTouch->CachedTransform()->position();
    Vector3 toWorld = tileToSwap->CachedTransform()->position();
    Vector2 start = WorldToScreenPoint(fromWorld);
    Vector2 end = WorldToScreenPoint(toWorld);
    PlaceHand(start);
    ShowHandImage(true);
    // The image is enabled but fully transparent, so it appears only with the fade in the
    // sequence.
    if (HandFader) HandFader->alpha = 0;
    // The tiles' world x and y taken as screen points, measured in interface units.
    float distance = Vector2::Distance(ScreenToUIPoint(fromWorld.xy()), ScreenToUIPoint(toWorld.xy()));
    // A constant speed, so longer drags take longer: 400 units at a speed of 200 take 2 s.
    // dragSpeed must be above zero.
    float moveTime = distance / dragSpeed;

    Sequence sequence = Sequence::Create().SetTarget(this);
    // Wait 0.5 s, fade in 0.3, press, hold 0.5, drag for moveTime, hold 0.5, release, fade out
    // 0.3, wait 0.5: 2.6 s plus moveTime in all.
    sequence.AppendInterval(0.5f)
        .Append(CreateHandFadeSequence(true, true))
        .AppendCallback([this, start] { SendTouch(TouchPhase::Began, start); })
        .AppendInterval(0.5f)
        .Append(Tween::Vector2To([start] { return start; },
                                 [this](Vector2 p) {
                                     // Touch and hand get the same eased point in the same step,
                                     // so the dragged tile stays under the finger.
                                     SendTouch(TouchPhase::Moved, p);
                                     PlaceHand(p);
                                 },
                                 end, moveTime)
                    .SetEase(engine::Ease::InOutSine))
        .AppendInterval(0.5f)
        .AppendCallback([this, end] {
            SendTouch(TouchPhase::Ended, end);
            if (BoardInputManager) BoardInputManager->CancelTouch();
        })
        .Append(CreateHandFadeSequence(false, true))
        .AppendInterval(0.5f)
        .OnComplete([this] {
            // The input manager is enabled before the blocker goes, so it is ready when real
            // touches get through again.
            ShowHandImage(false);
            if (BoardInputManager) BoardInputManager->Enable();
            BlockInput(false);
        });
    co_await sequence;
}

// Times are absolute within the sequence: the hand is in place at 0.01 s, fully visible at 0.31,
// presses at 0.51, releases at 0.91 and is gone at 1.21. Changing moveTime or fadeTime shifts the
// press and the release with it.
Sequence TutorialAnimator::CreateTapAndReleaseSequence(Vector2 point)
{
    constexpr float moveTime = 0.01f, fadeTime = 0.3f, pressTime = moveTime + fadeTime + 0.2f, releaseTime = pressTime + 0.4f;
    Sequence sequence = Sequence::Create().SetTarget(this);
    if (HandTransform) sequence.Insert(0, Tween::Move(HandTransform->node(), Vector3(point), moveTime));
    // No move between press and release, 0.4 s apart: the board input reads a tap.
    sequence.Insert(moveTime, CreateHandFadeSequence(true, true))
        .InsertCallback(pressTime, [this, point] { SendTouch(TouchPhase::Began, point); })
        .InsertCallback(releaseTime, [this, point] { SendTouch(TouchPhase::Ended, point); })
        .Insert(releaseTime, CreateHandFadeSequence(false, true));
    return sequence;
}

// Two separate taps with a 2 s pause between them, 5.42 s in all with the waits. Both points are
// worked out before the first tap, so whatever that tap does to the tiles has no effect on the
// second.
engine::Routine TutorialAnimator::DoTapSwapTiles(BoardTile* tileToTouch, BoardTile* tileToSwap)
{
    BlockInput(true);
    if (BoardInputManager) BoardInputManager->Disable();
    SetHandIcon(OneFingerIcon);
    Vector2 first = WorldToScreenPoint(tileToTouch->CachedTransform()->position());
    Vector2 second = WorldToScreenPoint(tileToSwap->CachedTransform()->position());
    ShowHandImage(true);
    if (HandFader) HandFader->alpha = 0;

    Sequence sequence = Sequence::Create().SetTarget(this);
    sequence.AppendInterval(0.5f)
        .Append(CreateTapAndReleaseSequence(first))
        .AppendInterval(2)
        .Append(CreateTapAndReleaseSequence(second))
        .AppendInterval(0.5f)
        .OnComplete([this] {
            ShowHandImage(false);
            if (BoardInputManager) BoardInputManager->InputEnabled = true;
            BlockInput(false);
        });
    co_await sequence;
}

// The touches are reset inside the callback, when playback reaches it, and not while the sequence
// is being built. The second touch gets its own fingerId to tell the two apart.
Sequence TutorialAnimator::CreatePinchStart(Vector2 touch1, Vector2 touch2)
{
    Sequence sequence = Sequence::Create().SetTarget(this);
    sequence.AppendCallback([this, touch1, touch2] {
        pinchTouch1 = Touch{};
        pinchTouch2 = Touch{};
        pinchTouch1.position = touch1;
        pinchTouch2.position = touch2;
        pinchTouch2.fingerId = 1;
        if (BoardInputManager) BoardInputManager->HandlePinchStart(pinchTouch1, pinchTouch2);
    });
    return sequence;
}

// One leg of a two-finger gesture. Legs can be chained between one CreatePinchStart and one
// CreatePinchEnd, each starting where the previous one stopped.
Sequence TutorialAnimator::CreatePinchMove(Vector2 touch1Start, Vector2 touch1End, Vector2 touch2Start,
                                           Vector2 touch2End, float duration)
{
    Sequence sequence = Sequence::Create().SetTarget(this);
    // Puts both touches at the start of the leg, so the first delta of the tween is measured from
    // there.
    sequence.AppendCallback([this, touch1Start, touch2Start] {
        pinchTouch1.phase = pinchTouch2.phase = TouchPhase::Began;
        pinchTouch1.position = touch1Start;
        pinchTouch2.position = touch2Start;
        if (BoardInputManager) BoardInputManager->ProcessTouches();
    });
    auto moveTouch = [](Touch& touch, Vector2 p) {
        touch.phase = TouchPhase::Moved;
        // The delta needs the old position, so the position is replaced last.
        touch.deltaPosition = p - touch.position;
        touch.deltaTime = engine::Time::deltaTime;
        touch.position = p;
    };
    // Both fingers follow one eased curve; every step feeds the pinch and the camera at once.
    sequence.Append(Tween::Float([] { return 0.0f; },
                                 [=, this](float t) {
                                     // At t = 0.5 a finger going from x 100 to 200 is at 150. The
                                     // points and moveTouch are captured by value because this
                                     // runs long after the function has returned.
                                     moveTouch(pinchTouch1, touch1Start + (touch1End - touch1Start) * t);
                                     moveTouch(pinchTouch2, touch2Start + (touch2End - touch2Start) * t);
                                     if (BoardInputManager) {
                                         // The pinch is updated first and the camera second, so
                                         // the camera step works from this frame's fingers.
                                         BoardInputManager->HandlePinchMove(pinchTouch1, pinchTouch2);
                                         BoardInputManager->UpdateCameraPinchZoom();
                                     }
                                     // The hand sits midway between the fingers: it stays put
                                     // while they spread evenly and travels along when both go the
                                     // same way.
                                     PlaceHand((pinchTouch1.position + pinchTouch2.position) * 0.5f);
                                 },
                                 1, duration)
                        .SetEase(engine::Ease::InOutSine));
    return sequence;
}

Sequence TutorialAnimator::CreatePinchEnd()
{
    Sequence sequence = Sequence::Create().SetTarget(this);
    sequence.AppendCallback([this] {
        if (!BoardInputManager) return;
        BoardInputManager->HandlePinchEnd();
        BoardInputManager->UpdateCameraPinchZoom();
    });
    return sequence;
}

// Shows zooming in, panning and zooming out as one unbroken pinch: there is a single start and a
// single end around five moves, while the icon changes twice in between. The fingers finish where
// they began.
engine::Routine TutorialAnimator::DoPinchZoomTutorial()
{
    // On a screen 1000 wide the fingers start at x 400 and 600 and spread to 300 and 700, doubling
    // their gap from 200 to 400. The last move brings them back to 400 and 600.
    const Vector2 c{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f};
    const Vector2 v{engine::Screen::width() * 0.1f, 0};
    const Vector2 size = CanvasSize();
    const Vector2 out{0.2f * size.x, 0.15f * size.y}; // the first leg of the two-finger drag
    if (BoardInputManager) {
        BoardInputManager->Disable();
        BoardInputManager->ZoomLerpSpeed = game::ZoomLerpSpeed::Instant; // the camera follows at once
    }
    PlaceHand(c);
    ShowHandImage(false);
    if (HandFader) HandFader->alpha = 0;

    // Returns a callback for the sequence. The callback reads handImage when it is played, after
    // SetHandIcon has switched the icon; reading it while building the sequence would give the
    // wrong image. With mouse hints the frames are not played.
    auto playPinchAnim = [this](bool forwards) {
        return [this, forwards] {
            if (!PinchAnim || UsesMouseHints()) return;
            // The frames play on the icon now shown: opening on zoom-in, closing on zoom-out.
            if (handImage) PinchAnim->TargetImage = handImage;
            PinchAnim->Play(0.55f, forwards);
        };
    };
    Sequence sequence = Sequence::Create().SetTarget(this);
    sequence.AppendInterval(0.5f)
        .AppendCallback([this] {
            SetHandIcon(PinchIcon(ZoomInIcon));
            ShowHandImage(true);
        })
        .Append(CreateHandFadeSequence(true, false))
        .AppendInterval(0.4f)
        .AppendCallback(playPinchAnim(true))
        .AppendInterval(0.55f)
        .Append(CreatePinchStart(c - v, c + v))
        .Append(CreatePinchMove(c - v, c - v * 2, c + v, c + v * 2, 1))
        .AppendInterval(0.5f)
        .Append(CreateHandFadeSequence(false, false))
        .AppendInterval(0.5f)
        .AppendCallback([this] {
            // Switched while the hand is faded out, so the change of icon is not seen.
            SetHandIcon(PinchIcon(TwoFingerDragIcon));
            ShowHandImage(true);
        })
        .Append(CreateHandFadeSequence(true, true))
        .AppendInterval(0.5f)
        // The board pans out and back.
        .Append(CreatePinchMove(c - v * 2, c - v * 2 + out, c + v * 2, c + v * 2 + out, 0.8f))
        .Append(CreatePinchMove(c - v * 2 + out, c - v * 2 - out, c + v * 2 + out, c + v * 2 - out, 1.6f))
        .Append(CreatePinchMove(c - v * 2 - out, c - v * 2, c + v * 2 - out, c + v * 2, 0.8f))
        .AppendInterval(0.5f)
        .Append(CreateHandFadeSequence(false, true))
        .AppendInterval(0.5f)
        .AppendCallback([this] {
            SetHandIcon(PinchIcon(ZoomOutIcon));
            ShowHandImage(true);
        })
        .Append(CreateHandFadeSequence(true, false))
        .AppendInterval(0.3f)
        .AppendCallback(playPinchAnim(false))
        .AppendInterval(0.55f)
        .Append(CreatePinchMove(c - v * 2, c - v, c + v * 2, c + v, 1))
        .Append(CreatePinchEnd())
        .AppendInterval(0.5f)
        .Append(CreateHandFadeSequence(false, false))
        .AppendInterval(0.5f)
        .OnComplete([this] {
            ShowHandImage(false);
            if (BoardInputManager) {
                // Undoes the instant zoom set at the start, before the player gets the input back.
                BoardInputManager->ZoomLerpSpeed = game::ZoomLerpSpeed::Default;
                BoardInputManager->Enable();
            }
            BlockInput(false);
        });
    co_await sequence;
}

// Starts the fade without waiting for it, so the demonstration runs while the text appears.
// Without a localisation manager the key itself is shown.
void TutorialAnimator::ShowTutorialText(const std::string& textId, std::shared_ptr<engine::Sprite> iconSprite)
{
    if (!Tooltip) return;
    if (TooltipText) {
        auto* localisation = localisation::LocalisationManager::Instance();
        TooltipText->text = localisation ? localisation->GetValueByKey(textId) : textId;
    }
    if (TooltipImage) TooltipImage->sprite = std::move(iconSprite);
    Tooltip->node()->SetActive(true);
    // Set to 0 before the fade, so a text shown over an earlier one also starts out transparent.
    Tooltip->alpha = 0;
    Tooltip->Fade(1, 1);
}

// Returns only when the 1 s fade is over, which lets PlayTutorial put up the next text afterwards.
// The node stays active at alpha 0.
engine::Routine TutorialAnimator::HideTutorialText()
{
    if (!Tooltip) co_return;
    co_await Tooltip->Fade(0, 1);
}

} // namespace spectrel::game
