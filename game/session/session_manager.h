#pragma once
// Owns the player's progress for the whole run: loads it, answers progress questions, changes it,
// and writes it back at most once per frame.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "game/session/vantor_player_session.h"
#include "lib/save/save_system.h"

namespace vantor::data {
struct Cluster;
struct Pack;
struct Level;
} // namespace vantor::data

namespace vantor::session {

class SessionManager : public engine::SingletonComponent<SessionManager> {
public:
    using SaveFilePtr = spectrel::save::SaveFilePtr<VantorPlayerSession>;

    std::shared_ptr<VantorPlayerSession> PlayerSession; // none until loading has finished
    spectrel::save::LevelStateTable LevelStates;
    std::unique_ptr<spectrel::save::SaveSystem<VantorPlayerSession>> SaveSystem;

    void Init();
    bool IsReady() const { return ready; }
    engine::Routine WaitUntilReady();
    std::shared_ptr<VantorPlayerSession> GetSessionFromSnapshot() const;
    void HandleSaveFileLoaded(SaveFilePtr saveFile);

    // Asks for a save at the end of this frame; a pending major save is never downgraded.
    void Save(bool isMajorSave);
    // Performs a due save at once instead of at the end of the frame (a solve must be on the disk
    // before anything else is written). False when the write failed.
    bool SaveNow();
    bool IsSavePending() const { return willSave; }
    bool IsMajorSavePending() const { return willMajorSave; }
    // Whether the latest write of the progress or the level states reached the disk.
    // The latest save of the session or the level states, as far as it has reached the disk.
    bool LastWriteSucceeded() const { return lastWriteSucceeded && spectrel::save::LocalStore::LastWriteSucceeded(); }

    void ResetPlayerSession();
    void ClearPlayerSession();

    const spectrel::session::LevelState* GetLevelState(const std::string& id) const;
    // Drops saved states for levels the player cannot open, and solved ones that are no arrangement
    // of their board (logged); keeps those of levels the campaign no longer has without counting
    // them; then records the solves left.
    engine::Routine JudgeSavedStates();
    void SaveLevelState(const std::string& id, const spectrel::session::LevelState& levelState);
    void RemoveLevelState(const std::string& levelId);
    bool SaveLevelStates();

    spectrel::save::AverageScoreTable LoadLevelScores();
    const spectrel::save::AverageScoreTable& LevelScores();
    bool SaveAverageLevelScores(const spectrel::save::AverageScoreTable& averageLevelScores);

    std::vector<data::Cluster*> GetAvailableClusters() const;
    bool IsClusterRequirementMet(const data::Cluster& cluster) const;
    void OpenCluster(const data::Cluster& cluster);
    bool IsClusterOpened(const data::Cluster& cluster) const;
    bool IsClusterComplete(const data::Cluster& cluster) const;
    bool IsClusterNormalComplete(const data::Cluster& cluster) const;
    bool IsPackOpened(const data::Pack& pack) const;
    void OpenPack(const data::Pack& pack);
    bool IsPackComplete(const data::Pack& pack) const;
    bool IsLevelComplete(const std::string& levelId) const;
    // Records a solve; returns the XP won (1 on the first solve, else 0).
    int32_t CompleteLevel(const data::Level& level, int32_t score);
    int32_t GetLevelScore(const std::string& levelId) const;
    // This player's scores of the level sent to the scores server, over every run.
    int32_t GetSubmittedScoreCount(const std::string& levelId) const;
    void CountSubmittedScore(const std::string& levelId);
    data::Cluster* GetNextIncompleteAndUnlockedCluster(const data::Cluster* afterThisOne) const;
    void SetLastVisitedLevelPerPack(const std::string& packId, const std::string& levelId);
    std::optional<std::string> GetLastVistedLevelPerPack(const std::string& packId) const;
    int32_t GetPlayedLevelCount() const;

protected:
    void OnAwake() override;
    // The due save runs after every other component's update, so all requests of a frame share it.
    void LateUpdate() override;
    // A change asked for in the last frame (a switch, a solve) is written before the game ends.
    void OnQuit() override;

private:
    bool ready = false;
    spectrel::save::AverageScoreTable levelScores;
    bool willSave = false;
    bool willMajorSave = false;
    bool lastWriteSucceeded = true;
    spectrel::utils::DateTime lastPlayTimeMark; // UTC: load time, then the time of the previous save
    int loadGeneration = 0;                      // a reload ignores the answer of an earlier load

    void onSessionLoaded();
    void recordUnrecordedSolves(const std::set<std::string>& notCounted = {});
    const PlayerLevelScore* findScore(const std::string& levelId) const;
};

} // namespace vantor::session
