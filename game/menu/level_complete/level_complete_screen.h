#pragma once
// After a campaign level is solved: the outcome, the player's moves beside the average and perfect
// counts, the experience heart on a first solve, a compliment, a peek at the board, and next.
#include <functional>
#include <string>

#include "engine/routine/routine.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "game/data/level_complete_data.h"
#include "lib/ui/base_screen.h"

namespace engine {
class CanvasGroup;
class Image;
class Label;
class Node;
} // namespace engine

namespace spectrel::localisation {
class LocalisedTextBehaviour;
}
namespace spectrel::ui {
class PulseButton;
}

namespace vantor::menu {

class IGameScreen;
class LevelCompleteMovesIndicator;

enum class LevelCompleteOutcome { TutorialOrScoresHidden = 0, Normal = 1, Average = 2, Perfect = 3 };

class LevelCompleteScreen : public spectrel::ui::BaseScreen {
public:
    IGameScreen* PlayedOn = nullptr; // the game screen the level was played on: its tiles fly back in
    static constexpr float PeekWaitingAlpha = 0.35f; // Look before it can be used
    // What "next" continues to; the menus set it.
    std::function<void(const data::LevelCompleteData&)> ClickNextAction;

    void Init(data::LevelCompleteData levelCompleteData);
    void OnClickNext();
    void OnClickPeek();
    void OnClickExitPeek();

    LevelCompleteOutcome Outcome() const { return levelCompleteOutcome; }
    const data::LevelCompleteData& Data() const { return levelCompleteData; }
    // The compliment key drawn for the shown panel (without its suffix).
    const std::string& ComplimentKey() const { return complimentKey; }
    bool IsSequenceRunning() const { return sequence.IsRunning(); }
    // "levelComplete", while showing: the solve as the screen shows it (the panel, each count, the
    // compliment, the experience heart, Look and Next, the peek), and "running" while its sequence
    // still plays.
    void Describe(nlohmann::ordered_json& dump) const override;

    // Makes every widget below; none is ever missing afterwards.
    static LevelCompleteScreen* Build(engine::Node* parent);

protected:
    void Start() override;

private:
    engine::CanvasGroup* ScreenCanvas = nullptr;
    LevelCompleteMovesIndicator* Moves = nullptr;
    LevelCompleteMovesIndicator* MovesAverage = nullptr;
    LevelCompleteMovesIndicator* MovesPerfect = nullptr;
    LevelCompleteMovesIndicator* MovesTutorial = nullptr;
    engine::CanvasGroup* TopPanel = nullptr;
    engine::CanvasGroup* ScoresPanel = nullptr;
    engine::CanvasGroup* TutorialPanel = nullptr;
    engine::Node* XpWidget = nullptr;
    engine::Label* XpText = nullptr;
    engine::Image* PulseHeart = nullptr;
    engine::Sequence PulseHeartSequence;
    spectrel::localisation::LocalisedTextBehaviour* Title = nullptr;
    engine::Label* ComplimentText = nullptr;
    engine::Label* ComplimentTutorialText = nullptr;
    spectrel::ui::PulseButton* NextButton = nullptr;
    engine::CanvasGroup* PeekButton = nullptr;
    engine::Node* ExitPeekButton = nullptr; // full-screen catcher while peeking

    engine::Routine doShowTopPanel();
    engine::Routine doTutorialCompleteSequence();
    engine::Routine doLevelCompleteSequence();
    void PrepareCompliment(engine::Label* complimentText, LevelCompleteOutcome outcome);
    void BuildPulse();
    void ShowPeek(); // Look takes taps and fades in full

    data::LevelCompleteData levelCompleteData;
    LevelCompleteOutcome levelCompleteOutcome = LevelCompleteOutcome::Normal;
    [[maybe_unused]] float peekHideElementTime = 0.05f;
    bool WillAwardHeart = false;
    std::string complimentKey;
    engine::RoutineHandle sequence;
    engine::Tween peekFade;
};

} // namespace vantor::menu
