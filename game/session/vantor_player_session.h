#pragma once
// The game's progress record: what the player opened, solved and chose, on top of the library's base.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game/daily_puzzle_state.h"
#include "lib/session/player_session.h"

namespace vantor::session {

using spectrel::session::PlayerLevelScore;

struct LevelPerPack {
    std::string LevelId;
    std::string PackId;
    bool operator==(const LevelPerPack&) const = default;
};

// How many of this player's scores for a level went to the scores server: the server keeps only sums
// and counts, so this is how the game tells a level nobody else has played from one that others have.
struct SubmittedScoreCount {
    std::string LevelId;
    int32_t Count = 0;
    bool operator==(const SubmittedScoreCount&) const = default;
};

class VantorPlayerSession : public spectrel::session::PlayerSession {
public:
    std::vector<std::string> OpenedClusters;          // in the order opened, no duplicates
    std::vector<std::string> OpenedPacks;             // in the order opened, no duplicates
    std::vector<PlayerLevelScore> PlayerLevelScores;  // one per solved level, first-solve order
    session::DailyPuzzleState DailyPuzzleState;
    std::vector<LevelPerPack> LastVisitedLevelPerPack;
    std::optional<std::string> CurrentLevelInProgress; // the main-progression level being played
    std::optional<std::string> LastVisitedCluster;
    bool HasSeenAtt = false;
    bool HasSeenSecretLevelPopup = false;
    bool ScoresHidden = false;
    bool HasRatedGame = false;
    spectrel::utils::DateTime LastRatePopupTime;      // UTC
    // Kept through a progress reset: the server still holds those scores.
    std::vector<SubmittedScoreCount> SubmittedScores;

    // The base reset, then everything earned is forgotten; mute flags, notices, play time and the
    // count of submitted scores stay.
    void ResetProgress() override;

    void WriteFields(spectrel::save::RecordWriter& writer) const override;
    void ReadFields(const spectrel::save::RecordReader& reader) override;

    bool operator==(const VantorPlayerSession&) const = default;
};

// The starting record for a new player, authored with the settings.
class SessionSnapshot {
public:
    std::shared_ptr<VantorPlayerSession> PlayerSession;
};

} // namespace vantor::session
