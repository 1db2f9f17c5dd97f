#pragma once
// How the game screen starts a level: a new game or a resume, and how the board arrives.
namespace vantor::menu {

struct GameScreenOptions {
    bool IsNewGame = false;         // shuffle (and tutorial) instead of resuming
    bool DoZoomIn = false;          // tween the board into place instead of placing it at once
    bool TransitionIn = false;      // fly the tiles in first
    float WaitBeforeShuffling = 0;  // seconds
};

} // namespace vantor::menu
