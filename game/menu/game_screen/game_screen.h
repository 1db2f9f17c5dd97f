#pragma once
// The screen a level is played on: fits the board into its area, runs the intro, shuffle and
// tutorial, the in-game menu, hints, restarts, the zoom-out button and the finish animation.
// What a move means and when the level ends is the game manager's and the strategy's business.
#include <functional>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "game/menu/game_screen/i_game_screen.h"
#include "lib/game/level_state.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
} // namespace engine

namespace spectrel::game {
class Board;
class BoardInputManager;
class GameTimer;
class IGameHelper;
class TutorialAnimator;
} // namespace spectrel::game

namespace vantor::data {
struct Level;
}

namespace vantor::menu {

class GameScreen : public spectrel::ui::BaseScreen, public IGameScreen {
public:
    static constexpr float ShowLevelCompletePopupDelay = 1.1f;
    static constexpr float TimeToShowSolvedBoardDuringReset = 1.5f;

    // Read from the game manager.
    spectrel::game::Board* Board() const;
    std::string LevelId() const;
    data::Level* Level() const;
    spectrel::game::BoardInputManager* BoardInputManager() const;
    spectrel::game::IGameHelper* GameHelper() const;
    spectrel::game::GameTimer* Timer() const;

    void PlayLevel(GameScreenOptions options) override;
    void ShowLevelComplete(std::function<void()> nextAction) override;
    void RushClicked();
    void OnGiveHint();
    void OnRestart() override;
    engine::Routine DoBoardShuffle(spectrel::session::LevelState finalState, float delay);
    engine::Routine DoBoardRestart(spectrel::session::LevelState finalState);
    void ZoomOutPressed();
    void OpenGameMenu();
    // The in-game menu, while the board takes input; during transitions and the intro the key waits.
    bool HandleBack() override;
    bool IsSettled() const override;
    // "tutorial": the tutorial's words and hand as the player sees them, while one plays;
    // "gameScreen": the zoom-out button's fade and whether a tap now skips the finish.
    void Describe(nlohmann::ordered_json& dump) const override;
    // The game mode's music: the level's cluster track, or the daily menu's going on.
    spectrel::ui::ScreenMusic Music() const override;

    // True while the finish animation runs (until it ends or is skipped).
    bool IsFinishing() const { return levelFinishAnimation.IsRunning(); }
    // True from PlayLevel until the intro has handed over to the strategy.
    bool IsIntroRunning() const { return introRoutine.IsRunning(); }
    // The world rectangle of BoardAreaRect, seen through the board camera.
    engine::Rect BoardWorldRect() const;

    spectrel::game::BoardTransitioner* BoardTransitioner() override { return Transitioner; }
    engine::Node* MenuButton() override;
    engine::Node* ZoomButton() override;
    engine::Node* LimitGroup() override;
    engine::Node* TimeIcon() override;
    engine::Node* MovesIcon() override;
    engine::Label* LimitValue() override { return LimitValueText; }

    // The tutorial draws on `canvas` and holds `input` while it shows a gesture.
    void WireTutorial(engine::Canvas* canvas, spectrel::game::BoardInputManager* input);
    // Builds the screen's interface under `parent` (a stretched node of the menu canvas), inactive;
    // every widget below is made there and never missing afterwards.
    static GameScreen* Build(engine::Node* parent);

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::RectTransform* BoardAreaRect = nullptr;
    spectrel::game::TutorialAnimator* TutorialAnimator = nullptr;
    engine::Button* MenuButtonControl = nullptr;      // its node is MenuButton()
    engine::Button* ZoomButtonControl = nullptr;      // its node is ZoomButton()
    engine::CanvasGroup* ZoomButtonFade = nullptr;
    spectrel::game::BoardTransitioner* Transitioner = nullptr; // BoardTransitioner()
    engine::Image* LevelCompleteHeart = nullptr;
    engine::CanvasGroup* LimitFade = nullptr;         // its node is LimitGroup()
    engine::Image* TimeIconImage = nullptr;
    engine::Image* MovesIconImage = nullptr;
    engine::Label* LimitValueText = nullptr;
    engine::Node* LevelCompleteRushButton = nullptr;

    engine::Routine DoPlayLevel(spectrel::session::LevelState levelState, GameScreenOptions options);
    engine::Routine DoShowLevelFinishAnimation();
    engine::Routine DoGiveHint();
    void OnCloseGameMenu();
    void OnUserExit();
    void BuildHeartSequence();
    // Gives the tutorial's hand icons their pictures from the content's tutorial atlas.
    engine::Routine LoadHandPictures();
    void FadeZoomButton(float to);
    void FitBoard();
    void SetHairlineOutlines();
    // Portrait: the controls in a bar over the board. Landscape: beside it, the board the full height.
    void PlaceForShape() const;

    engine::Sequence heartSequence;
    engine::RoutineHandle levelFinishAnimation;
    engine::RoutineHandle introRoutine;
    std::function<void()> levelFinishCompleteAction;
    bool prevCanResetBoard = false;
    engine::Tween zoomFade;
    engine::Vector2 fittedScreenSize; // the screen the board was last fitted to
};

} // namespace vantor::menu
