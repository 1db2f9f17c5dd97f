/*
 * Keeps the level state in step with the board being played. PrepareGame has to succeed first,
 * since it supplies the board, the strategy and the state that the other methods work on. From
 * then on each accepted swap rewrites the state, is saved through the strategy and is handed to it
 * to judge. Restarts and debug completions replace the state as a whole.
 */
#include "lib/game/game_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <utility>

#include "engine/core/log.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/board.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_tile.h"
#include "lib/game/i_game_helper.h"
#include "lib/settings/game_config.h"

namespace spectrel::game {

void GameManager::Start()
{
    if (!BoardInputManager) return;
    // No input until a level is attached.
    BoardInputManager->InputEnabled = false;
    // Every swap the player makes is counted here before the board animates it.
    if (!BoardInputManager->Listener) BoardInputManager->Listener = this;
    // A handler assigned before Start is kept, as with the listener above.
    if (!BoardInputManager->PlaySfx)
        BoardInputManager->PlaySfx = [](const std::string& name) { audio::PlaySfx(name); };
}

bool GameManager::PrepareGame(const std::string& key, const session::LevelState* state, IGameHelper* helper,
                              const data::TutorialDef* tutorialDef)
{
    CurrentBoardKey = key;
    GameHelper = helper;
    BoardCache* cache = BoardCache::Instance();
    // A miss leaves CurrentBoard null, not on the previous board, while LevelState and TutorialDef
    // keep their old values.
    CurrentBoard = cache ? cache->GetBoard(key) : nullptr;
    if (!CurrentBoard) {
        engine::Log::Error("Board not registered for level " + key);
        return false;
    }
    cache->JustShow(key);
    // Must be set before the next line, because GetResetBoardState reads it to choose the starting
    // arrangement.
    TutorialDef = tutorialDef;
    LevelState = state ? *state : GetResetBoardState();
    SaveBoardState();
    return true;
}

session::LevelState GameManager::GetResetBoardState()
{
    if (!CurrentBoard) return {};
    // A tutorial's tile order wins even when the setting below turns shuffling off.
    if (TutorialDef && !TutorialDef->TileOrders.empty()) return CurrentBoard->CreateTutorialState(*TutorialDef);
    auto gameSettings = settings::GameConfigManager::CurrentOrDefault();
    if (gameSettings && gameSettings->DontShuffleBoards) return CurrentBoard->CreateSolvedState();
    return CurrentBoard->CreateShuffledState();
}

void GameManager::SaveBoardState()
{
    if (GameHelper) GameHelper->SaveLevelState();
}

void GameManager::RestartLevel()
{
    // Only the state changes here; unlike debugComplete, this does not apply it to the board.
    LevelState = GetResetBoardState();
    SaveBoardState();
}

void GameManager::AddMoves(int32_t moves)
{
    // Saturates: a count at the top of the range (a hostile or damaged save) must not wrap negative.
    const int64_t sum = int64_t(LevelState.Moves) + moves;
    // With Moves at 2147483647, adding 1 gives 2147483648 in 64 bits and is stored as 2147483647;
    // 2 plus -5 is stored as 0.
    LevelState.Moves = int32_t(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
    SaveBoardState();
}

void GameManager::SwapTiles(BoardTile* tile1, BoardTile* tile2)
{
    if (!tile1 || !tile2) return;
    // Both tiles must share a type, as tile2's index is used in tile1's list.
    auto it = LevelState.TileStates.find(tile1->TileType);
    if (it == LevelState.TileStates.end()) {
        engine::Log::Error("No state list for tile type: " + tile1->TileType);
        return;
    }
    std::vector<int32_t>& list = it->second;
    int32_t count = int32_t(list.size());
    // A state that does not fit the board must not be written out of bounds.
    if (tile1->SolvedPositionIndex < 0 || tile1->SolvedPositionIndex >= count || tile2->SolvedPositionIndex < 0 ||
        tile2->SolvedPositionIndex >= count) {
        engine::Log::Error("Tile index outside the state list for tile type: " + tile1->TileType);
        return;
    }
    // Entries are places, indexed by solved index: for [2,0,1], swapping tiles 0 and 2 gives
    // [1,0,2].
    SwapItemsInList(list, tile1->SolvedPositionIndex, tile2->SolvedPositionIndex);
    std::swap(tile1->CurrentPositionIndex, tile2->CurrentPositionIndex);
    if (CountMoves) AddMoves(1);
    // AddMoves has already saved a counted swap; this call also covers one made with CountMoves
    // off.
    SaveBoardState();
    if (GameHelper) GameHelper->HandleMove();
}

void GameManager::SwapItemsInList(std::vector<int32_t>& list, int32_t index1, int32_t index2)
{
    // Unchecked indexing: the caller must have tested both indices against the list's size.
    std::swap(list[size_t(index1)], list[size_t(index2)]);
}

void GameManager::CompletePerfect()
{
    if (CurrentBoard) debugComplete(CurrentBoard->PerfectScore);
}

void GameManager::CompleteBeatAverage()
{
    if (CurrentBoard) debugComplete(CurrentBoard->PerfectScore + 1);
}

void GameManager::CompleteNormal() { debugComplete(10000); }

void GameManager::debugComplete(int32_t moves)
{
    if (!CurrentBoard) return;
    LevelState = CurrentBoard->CreateSolvedState();
    // Set after the assignment above, which overwrites the whole state, moves included.
    LevelState.Moves = moves;
    CurrentBoard->ApplyLevelState(LevelState);
    if (GameHelper) GameHelper->HandleMove();
}

} // namespace spectrel::game
