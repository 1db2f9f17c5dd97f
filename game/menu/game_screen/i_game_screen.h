#pragma once
// What the game-mode strategies need of the game screen; the game screen implements it.
#include <functional>

#include "game/menu/game_screen/game_screen_options.h"

namespace engine {
class Label;
class Node;
} // namespace engine

namespace spectrel::game {
class BoardTransitioner;
}

namespace vantor::menu {

class IGameScreen {
public:
    virtual ~IGameScreen() = default;
    // Runs the board intro, then calls ShowUI(true) and HandleStart() on the strategy.
    virtual void PlayLevel(GameScreenOptions options) = 0;
    // Disables input, plays the finish animation, then calls nextAction once (at once when skipped).
    virtual void ShowLevelComplete(std::function<void()> nextAction) = 0;
    // The player's restart: resets through the strategy and replays the shuffle.
    virtual void OnRestart() = 0;
    // Showing, its intro handed over and no finish animation running: the board is the player's
    // as far as the screen is concerned (the board's own input and tiles are the game manager's).
    virtual bool IsSettled() const = 0;

    virtual spectrel::game::BoardTransitioner* BoardTransitioner() = 0;
    virtual engine::Node* MenuButton() = 0;
    virtual engine::Node* ZoomButton() = 0;
    virtual engine::Node* LimitGroup() = 0; // the move or time limit display
    virtual engine::Node* TimeIcon() = 0;
    virtual engine::Node* MovesIcon() = 0;
    virtual engine::Label* LimitValue() = 0;
};

} // namespace vantor::menu
