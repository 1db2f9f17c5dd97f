#pragma once
// Holds the board being played and its level state, counts moves, applies every swap to the state
// and hands what differs between game modes to the current strategy.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/singleton_component.h"
#include "lib/data/tutorial_def.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/level_state.h"

namespace engine {
class Node;
}

namespace spectrel::game {

class Board;
class BoardTile;
class GameTimer;
class IGameHelper;

class GameManager : public engine::SingletonComponent<GameManager>, public IBoardInputListener {
public:
    // A hint costs this many moves in all: two when it is confirmed, one for its swap.
    static constexpr int32_t MoveCostPerHint = 3;

    std::string CurrentBoardKey; // key in the board cache: the level's id
    Board* CurrentBoard = nullptr;
    engine::Node* BoardContainer = nullptr; // built boards are placed under it
    game::BoardInputManager* BoardInputManager = nullptr;
    const data::TutorialDef* TutorialDef = nullptr; // none when the level has no tutorial
    session::LevelState LevelState;
    game::GameTimer* GameTimer = nullptr;
    IGameHelper* GameHelper = nullptr;
    // Off while a tutorial's hand swaps for the player: the swap happens, the count stays.
    bool CountMoves = true;

    // Makes key's board current with `state` (a fresh one when none) and saves it through the strategy.
    // False, with the error logged, when the board is not in the cache; then nothing past the key
    // and the strategy is set.
    bool PrepareGame(const std::string& key, const session::LevelState* state, IGameHelper* helper,
                     const data::TutorialDef* tutorialDef);
    // A fresh state for the current board: the tutorial's start, solved (debug setting) or shuffled.
    session::LevelState GetResetBoardState();
    void SaveBoardState();
    void RestartLevel();
    void AddMoves(int32_t moves);
    // Records one move; called by the board input before the board animates the swap.
    void SwapTiles(BoardTile* tile1, BoardTile* tile2) override;

    // Debug: solve the board with a fixed move count.
    void CompletePerfect();
    void CompleteBeatAverage();
    void CompleteNormal();

protected:
    void Start() override;

private:
    static void SwapItemsInList(std::vector<int32_t>& list, int32_t index1, int32_t index2);
    void debugComplete(int32_t moves);
};

} // namespace spectrel::game
