#pragma once
// The game-mode strategy: what a level does at its start, after each move, on exit and on restart,
// whether its progress is kept, which buttons show and which music plays.
#include "lib/ui/base_screen.h"

namespace engine {
class Node;
}

namespace spectrel::game {

class IGameHelper {
public:
    virtual ~IGameHelper() = default;

    // Play begins: the board is shown (also after a restart).
    virtual void HandleStart() = 0;
    // After every counted move and after a debug completion: decides whether the level is over.
    virtual void HandleMove() = 0;
    // The player left through the in-game menu.
    virtual void HandleUserExit() = 0;
    // Persists the game manager's level state if the mode keeps progress.
    virtual void SaveLevelState() = 0;
    virtual void ShowUI(bool isVisible) = 0;
    // Template of this mode's in-game menu popup.
    virtual engine::Node* GetMenuPopupPrefab() = 0;
    // Resets the level's state and the mode's limits.
    virtual void HandleRestart() = 0;
    // The music while this mode's level is on screen (the game screen declares it).
    virtual spectrel::ui::ScreenMusic Music() const = 0;
};

} // namespace spectrel::game
