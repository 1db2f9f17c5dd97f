#pragma once
// Everything the level-complete screen shows about one solved campaign level, including what the
// solve has just unlocked.
#include <string>

namespace spectrel::game {
class Board;
}

namespace vantor::data {

struct Cluster;
struct Level;
struct Pack;

struct LevelCompleteData {
    vantor::data::Level* Level = nullptr;
    spectrel::game::Board* Board = nullptr;
    int Moves = 0;
    int AverageMoves = -1; // -1: no average known
    int PreviousXp = 0;
    int CurrentXp = 0;
    int XpWon = 0;         // 1 on the level's first completion, 0 on a replay
    bool DidBeatAverageMoves = false;
    bool DidGetPerfectMoves = false;
    vantor::data::Pack* PackJustCompleted = nullptr;
    bool DidJustCompleteAllLevels = false;
    vantor::data::Cluster* ClusterJustUnlocked = nullptr;     // the last in catalogue order when several were crossed
    vantor::data::Cluster* ClusterBossJustUnlocked = nullptr; // the level's cluster, when its boss packs just opened
    bool DidJustUnlockDailyPuzzles = false;

    // Ten "Name: value" lines, each ended by "\n\r".
    std::string ToString() const;
};

} // namespace vantor::data
