/*
 * Holds what one card shows and the hooks that turn it. Init copies the day's state into the flags
 * and texts, then the Show...State methods swap the icon in the circle as the page changes. The
 * owning select screen starts the pulse on the card to be turned, gets the tap back through
 * TurnCard, runs the two fade routines and passes in the scroll position that slides the text
 * panels.
 */
#pragma once
// One of the three daily cards.
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/tween/sequence.h"
#include "game/game/daily_puzzle_state.h"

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

namespace vantor::menu::daily {

class DailyPuzzleSelect;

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
    // Init builds this paused and with auto kill off, so StopPulse can rewind it and StartPulse
    // can restart it.
    engine::Sequence PulseSequence;
    engine::Sequence GamePulseAnimation;

    session::DailyPuzzleType PuzzleType = session::DailyPuzzleType::Past;
    std::string PuzzleTypeString;
    // IsComplete, IsAvailable and IsRevealed are copies taken by Init; they don't follow later
    // changes to the state until Init runs again.
    bool IsComplete = false;
    bool IsAvailable = false;
    bool IsRevealed = false;
    // Set by the tap and cleared by StartPulse, whose delayed callback reads it to leave an
    // already tapped card still.
    bool HasShuffled = false;
    data::Pack* DivinationPack = nullptr;
    DailyPuzzleSelect* Owner = nullptr;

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
    std::string shown = "question";
    bool divAtQuestion = false; // turned on the question page: the divination stands in the question's place
};

} // namespace vantor::menu::daily
