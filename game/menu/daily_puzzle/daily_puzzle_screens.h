/*
 * Declares the views as plain widget holders whose pointers start null, each with a static Build
 * that takes a parent node and returns the view. The select screen is the hub: it points to its
 * cards and to the scroll snap, and a card points back to it through Owner. The scroll snap knows
 * nothing of cards or screens and reports outwards through two callbacks. Work that spans several
 * frames is expressed as routines, and some screens keep a handle to theirs.
 */
#pragma once
// The screens of the daily divination: the title ceremony, the select screen with its three cards
// and three pages, the completion screens and the screen announcing that daily puzzles opened.
#include <array>
#include <functional>
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/tween/sequence.h"
#include "game/game/daily_puzzle_state.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class Node;
} // namespace engine
namespace vantor::data {
struct Pack;
}
namespace spectrel::ui {
class PulseButton;
}

namespace vantor::menu::daily {

// Declared ahead of its definition because the card below holds an Owner pointer to the screen,
// while the screen in turn holds pointers to cards.
class DailyPuzzleSelect;

// Runs its routine timeline while shown; the radial turns every frame.
class DailyPuzzleTitle : public spectrel::ui::BaseScreen {
public:
    engine::Image* Radial = nullptr;
    engine::Label* Text = nullptr;
    engine::CanvasGroup* TextFader = nullptr;
    engine::Button* NextButton = nullptr;
    engine::CanvasGroup* NextFader = nullptr;
    engine::Button* SkipButton = nullptr;
    engine::CanvasGroup* SkipFader = nullptr;

    void Show() override;
    void OnStart();
    void OnSkip();
    static DailyPuzzleTitle* Build(engine::Node* parent);

protected:
    void Update() override;

private:
    engine::Routine timeline();
    // Kept as a member so that the timeline can still be reached after the call that started it
    // has returned.
    engine::RoutineHandle running;
};

// One card: a row whose content slides between its question, divination and game panels.
class DailyPuzzleItem : public engine::Component {
public:
    engine::Image* PackIcon = nullptr;
    engine::Image* GameIcon = nullptr;
    engine::Image* QuestionIcon = nullptr;
    engine::Image* GamePulse = nullptr;
    engine::CanvasGroup* QuestionIconCanvasGroup = nullptr;
    engine::CanvasGroup* PackIconCanvasGroup = nullptr;
    engine::CanvasGroup* GameIconCanvasGroup = nullptr;
    engine::CanvasGroup* Cover = nullptr;
    engine::Label* PositionText = nullptr;
    engine::Label* QuestionText = nullptr;
    engine::Label* DivTitleText = nullptr;
    engine::Label* DivBodyText = nullptr;
    engine::Label* GameBodyText = nullptr;
    engine::Node* CircleTransform = nullptr;
    engine::Button* ShuffleButton = nullptr;
    engine::Button* PlayButton = nullptr;
    engine::Node* ScrollElement = nullptr;
    // Both sequences are held by value, so they are destroyed with the card and their full type
    // must be included here.
    engine::Sequence PulseSequence;
    engine::Sequence GamePulseAnimation;

    // Reads as Past until it is set, so this value alone does not show that a card has been
    // initialised.
    session::DailyPuzzleType PuzzleType = session::DailyPuzzleType::Past;
    std::string PuzzleTypeString;
    bool IsComplete = false;
    bool IsAvailable = false;
    bool IsRevealed = false;
    bool HasShuffled = false;
    data::Pack* DivinationPack = nullptr;
    DailyPuzzleSelect* Owner = nullptr;

    // The state comes in as a const reference, so the card cannot change the puzzle state through
    // this parameter.
    void Init(session::DailyPuzzleType type, const session::DailyPuzzleState& state);
    void ShowQuestionState(bool animate);
    void ShowDivinationState(bool animate);
    void ShowGameState(bool animate);
    void StartPulse();
    void StopPulse();
    void OnShuffle();
    void OnPlay();
    void ResetAfterShuffle();
    engine::Routine FadeOutQuestion(float duration);
    engine::Routine FadeInDiv(float duration);
    void SetNormalizedScrollPosition(float position);
    // "question", "divination" or "game": the panel the card shows.
    const std::string& ShownState() const { return shown; }

    static DailyPuzzleItem* Build(engine::Node* parent, session::DailyPuzzleType type, float y);

private:
    void showGroups(engine::CanvasGroup* incoming, bool animate);
    // ShownState returns a reference to this string: a caller that keeps the reference sees later
    // panel changes and must not use it after the card is destroyed. Copy it to compare before and
    // after.
    std::string shown = "question";
    bool divAtQuestion = false; // turned on the question page: the divination stands in the question's place
};

// Three pages, snapped by the buttons or a horizontal drag of more than 30 pixels.
class DailyPuzzleScrollSnap : public engine::Component {
public:
    // Compared with a distance, not a position: a drag from 200 to 165 covers 35 and exceeds it,
    // while one from 200 to 180 covers 20 and does not.
    static constexpr float DragThreshold = 30;
    float Speed = 4.5f;
    engine::Node* InputBlocker = nullptr;
    // Equals page / 2 in floating point, so page 1 gives 0.5; integer division would give 0 and
    // land on the first page. It is public and separate from currentPage, so writing it does not
    // change what CurrentPage returns.
    float NormalizedPosition = 0; // 0, 0.5, 1 at the three pages
    // Both callbacks start empty, and calling an empty std::function throws
    // std::bad_function_call, so test or assign them before the call.
    std::function<void()> OnScroll;
    std::function<void()> OnSnap;

    int CurrentPage() const { return currentPage; }
    // The parameter hides the member of the same name, so the definition has to write
    // this->interactable to reach the field.
    void SetInteractable(bool interactable);
    void ScrollTo(int page);
    void SnapTo(int page);
    void OnBeginDrag(float x);
    void OnEndDrag(float x);

protected:
    void Update() override;

private:
    int currentPage = 0;
    bool interactable = true;
    bool isDragged = false;
    // Zero is also a possible coordinate, so isDragged has to tell whether a drag is under way.
    float startDragPosition = 0;
};

class DailyPuzzleSelect : public spectrel::ui::BaseScreen {
public:
    DailyPuzzleItem* PastItem = nullptr;
    DailyPuzzleItem* PresentItem = nullptr;
    DailyPuzzleItem* FutureItem = nullptr;
    engine::CanvasGroup* ButtonPanel = nullptr;
    engine::Button* PrevButton = nullptr;
    engine::Button* NextButton = nullptr;
    engine::Button* ShareButton = nullptr;
    spectrel::ui::PulseButton* NextPulse = nullptr;
    DailyPuzzleScrollSnap* ScrollSnap = nullptr;
    // The braces set all three pointers to null; without them a std::array of pointers would start
    // with indeterminate values.
    std::array<DailyPuzzleItem*, 3> AllItems{};
    // Null until a card is chosen, so check it before use.
    DailyPuzzleItem* currentItem = nullptr;

    void Show() override;
    void UpdateButtonsAndState(bool animate);
    void TurnCard(DailyPuzzleItem* item);
    void OnNext();
    void OnPrev();
    bool IsTurning() const { return turning; }

    static DailyPuzzleSelect* Build(engine::Node* parent);

protected:
    void Update() override;

private:
    // Differs from the public TurnCard only in the case of its first letter. This one returns a
    // routine and can stretch over frames, while the public one returns nothing to its caller.
    engine::Routine turnCard(DailyPuzzleItem* item);
    void afterPageChange();
    void pulseNext(bool on);
    bool turning = false;
};

// Carries one puzzle type and a pair of experience totals, both zero at first, so their difference
// is zero until they are filled in. Its reveal is a routine, but no handle to it is stored in the
// class.
class DailyPuzzleLevelCompleteScreen : public spectrel::ui::BaseScreen {
public:
    engine::Label* XpText = nullptr;
    engine::Image* PulseHeart = nullptr;
    engine::Label* Compliment = nullptr;
    engine::Button* NextButton = nullptr;
    spectrel::ui::PulseButton* NextPulse = nullptr;
    int oldXp = 0;
    int newXp = 0;
    session::DailyPuzzleType Type = session::DailyPuzzleType::Past;

    void Init(session::DailyPuzzleType type);
    void OnClickNext();
    static DailyPuzzleLevelCompleteScreen* Build(engine::Node* parent);

private:
    engine::Routine reveal();
};

// Follows the title screen's pattern, with a timeline routine, a stored handle to it and its own
// per-frame Update.
class DailyPuzzleAllCompleteScreen : public spectrel::ui::BaseScreen {
public:
    engine::Image* Radial = nullptr;
    engine::Button* NextButton = nullptr;
    engine::CanvasGroup* NextFader = nullptr;

    void Show() override;
    void OnClickNext();
    static DailyPuzzleAllCompleteScreen* Build(engine::Node* parent);

protected:
    void Update() override;

private:
    engine::Routine timeline();
    engine::RoutineHandle running;
};

// Adds no Show or Update of its own and leaves both outcomes to its creator through callbacks.
// These start empty, and anything they capture by reference must live as long as they can be
// called.
class DailyPuzzleUnlockedScreen : public spectrel::ui::BaseScreen {
public:
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    static DailyPuzzleUnlockedScreen* Build(engine::Node* parent);
};

} // namespace vantor::menu::daily
