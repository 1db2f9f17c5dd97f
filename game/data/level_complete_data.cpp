/*
 * Formats the result of a solved level as readable text, one Line per value, joined in a fixed
 * order. Clusters and packs appear by their Id, and flags as True or False. The level, the board,
 * PreviousXp and CurrentXp are left out.
 */
#include "game/data/level_complete_data.h"

#include "game/data/cluster.h"

namespace vantor::data {
namespace {

std::string Line(const std::string& name, const std::string& value) { return name + ": " + value + "\n\r"; }
std::string Bool(bool value) { return value ? "True" : "False"; }
// Null is a normal value here: when nothing was unlocked, the line shows the name with nothing
// after the colon and space.
std::string Id(const Cluster* cluster) { return cluster ? cluster->Id : ""; }
std::string Id(const Pack* pack) { return pack ? pack->Id : ""; }

} // namespace

std::string LevelCompleteData::ToString() const
{
    return Line("Moves", std::to_string(Moves)) + Line("AverageMoves", std::to_string(AverageMoves)) +
           Line("TotalXpWon", std::to_string(XpWon)) + Line("DidBeatAverageMoves", Bool(DidBeatAverageMoves)) +
           Line("DidGetPerfectMoves", Bool(DidGetPerfectMoves)) + Line("ClusterJustUnlocked", Id(ClusterJustUnlocked)) +
           Line("PackJustCompleted", Id(PackJustCompleted)) +
           Line("ClusterBossJustUnlocked", Id(ClusterBossJustUnlocked)) +
           Line("DidJustUnlockDailyPuzzles", Bool(DidJustUnlockDailyPuzzles)) +
           Line("DidJustCompleteAllLevels", Bool(DidJustCompleteAllLevels));
}

} // namespace vantor::data
