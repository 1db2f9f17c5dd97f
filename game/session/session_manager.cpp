/*
 * Brings the player's record into memory from the save, or from a copy of the settings snapshot
 * when there is none, and checks the saved level states against the campaign. Init starts the
 * load; HandleSaveFileLoaded or the snapshot path sets PlayerSession, then onSessionLoaded reads
 * LevelStates and sets ready. Changes go to the record in memory and are marked with Save, which
 * LateUpdate or OnQuit turns into one write through SaveNow. Level states take another path:
 * SaveLevelState and RemoveLevelState write the whole table at once. A solve can therefore reach
 * the disk in one place and not the other, which recordUnrecordedSolves settles after loading.
 */
#include "game/session/session_manager.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/platform.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "game/data/data_manager.h"
#include "game/settings/vantor_game_settings.h"
#include "lib/application/content_board_def_loader.h"
#include "lib/application/content_manager.h"
#include "lib/data/board_def.h"
#include "lib/game/board_cache.h"
#include "lib/save/save_codec.h"
#include "lib/save/save_notices.h"
#include "lib/settings/game_config.h"

namespace vantor::session {

using spectrel::utils::DateTime;

namespace {
// Null when there is no config manager or when its settings are of another type than this game's,
// so callers have to check.
std::shared_ptr<settings::VantorGameSettings> VantorSettings()
{
    auto* config = spectrel::settings::GameConfigManager::Instance();
    return config != nullptr ? std::dynamic_pointer_cast<settings::VantorGameSettings>(config->GameSettings()) : nullptr;
}

bool Contains(const std::vector<std::string>& list, const std::string& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}
} // namespace

void SessionManager::OnAwake()
{
    if (node() != nullptr) engine::SceneManager::DontDestroyOnLoad(node());
}

// Can run again as a reload: ready goes back to false and PlayerSession stays empty until the new
// record is in, so waiting starts over for code that needs the session.
void SessionManager::Init()
{
    ready = false;
    PlayerSession.reset();
    SaveSystem = std::make_unique<spectrel::save::SaveSystem<VantorPlayerSession>>();
    // Each call takes a new number, on the snapshot path too. If Init runs twice before an answer,
    // the loads hold 1 and 2 while loadGeneration is 2, so a late answer to load 1 is dropped and
    // cannot replace the newer record.
    const int generation = ++loadGeneration;
    if (spectrel::save::LoadPlayerSaveEnabled()) {
        // The load may answer in a later frame; the component may be gone by then.
        std::weak_ptr<void> alive = Lifetime();
        SaveSystem->LoadSession([this, alive, generation](SaveFilePtr saveFile) {
            // The lifetime test has to come first, because reading loadGeneration already goes
            // through this.
            if (alive.expired() || generation != loadGeneration) return;
            HandleSaveFileLoaded(std::move(saveFile));
        });
        return;
    }
    PlayerSession = GetSessionFromSnapshot();
    onSessionLoaded();
}

engine::Routine SessionManager::WaitUntilReady()
{
    while (!ready) co_await engine::Wait::NextFrame();
}

// Never returns null: a missing snapshot, a failed copy and a snapshot without a session each end
// in a default session.
std::shared_ptr<VantorPlayerSession> SessionManager::GetSessionFromSnapshot() const
{
    auto settings = VantorSettings();
    if (!settings || !settings->SessionSnapshot) {
        engine::Log::Warning("No SessionSnapshot assigned – creating default VantorPlayerSession");
        return std::make_shared<VantorPlayerSession>();
    }
    std::shared_ptr<SessionSnapshot> copy;
    try {
        copy = std::make_shared<SessionSnapshot>(*settings->SessionSnapshot);
        // Copying the snapshot copies just the pointer to its session, so the session is copied as
        // well. Otherwise play would write into the shared settings, and a later
        // ClearPlayerSession would start from used progress.
        if (copy->PlayerSession) copy->PlayerSession = std::make_shared<VantorPlayerSession>(*copy->PlayerSession);
    } catch (const std::exception&) {
        engine::Log::Error("Failed to instantiate SessionSnapshot – defaulting to new VantorPlayerSession");
        return std::make_shared<VantorPlayerSession>();
    }
    if (!copy->PlayerSession) {
        engine::Log::Error("SessionSnapshot.PlayerSession is null – creating default VantorPlayerSession");
        return std::make_shared<VantorPlayerSession>();
    }
    return copy->PlayerSession;
}

void SessionManager::HandleSaveFileLoaded(SaveFilePtr saveFile)
{
    engine::Log::Info("SessionManager save file loaded");
    // An envelope without a session must never become the live record.
    if (saveFile != nullptr && saveFile->SessionData != nullptr) {
        engine::Log::Info("Session Manager, HandleSaveFileLoaded: Has SaveFile");
        engine::Log::Debug("Loaded SaveFile JSON:\n" + engine::Log::Preview(saveFile->ToBytes(spectrel::save::Encoding::Json, true)));
        PlayerSession = saveFile->SessionData;
        if (PlayerSession->Xp < 0) {
            // XP only ever grows; a negative count is damage, and would lock every cluster.
            engine::Log::Warning("SessionManager: the save holds " + std::to_string(PlayerSession->Xp) + " XP; counting 0");
            PlayerSession->Xp = 0;
        }
    } else {
        engine::Log::Info("Session Manager, HandleSaveFileLoaded: No SaveFile. Loading a default one");
        PlayerSession = GetSessionFromSnapshot();
    }
    onSessionLoaded();
}

void SessionManager::onSessionLoaded()
{
    engine::Log::Info("Player session loaded");
    // The table is replaced whole, so entries from before a reload are gone. PlayerSession must be
    // set by now, since judging the states reads its opened clusters and XP.
    LevelStates = SaveSystem->LoadLevelStates();
    if (!engine::Platform::HasPersistentDataPath())
        spectrel::save::SaveNotices::Post(spectrel::save::SaveNoticeKind::NoDataFolder);
    else if (!engine::Platform::PersistentDataPathWritable())
        spectrel::save::SaveNotices::Post(spectrel::save::SaveNoticeKind::DataFolderReadOnly);
    // Judged against the campaign once it is loaded: at start-up the application waits for that
    // after loading the catalogue; a later reload (the cloud copy) is judged at once.
    if (auto* catalogue = data::DataManager::Instance(); !catalogue) recordUnrecordedSolves();
    else if (catalogue->IsReady) StartRoutine(JudgeSavedStates());
    PlayerSession->SessionStartTime = DateTime::Now();
    lastPlayTimeMark = DateTime::UtcNow();
    const int second = DateTime::UtcNow().Second();
    const int minute = DateTime::UtcNow().Minute();
    const int hour = DateTime::UtcNow().Hour();
    // The seed is the UTC hour plus second times minute: 14:30:20 gives 14 + 20 * 30 = 614. When
    // the minute or the second is 0, it is the hour alone.
    engine::Random::InitState(uint32_t(hour + second * minute));
    // Set last, so WaitUntilReady lets go only when the record and the level states are in memory.
    // JudgeSavedStates may still be waiting for a board definition at that point.
    ready = true;
    engine::Log::Info("Player session ready=true");
}

namespace {
// Whether `state` arranges exactly the movable tiles of `def`: the same tile types, each a
// permutation of as many places as the board has movable tiles of that type.
bool FitsDefinition(const spectrel::session::LevelState& state, const spectrel::data::BoardDef& def)
{
    std::map<std::string, size_t> movable;
    // A shape gets in here only with at least one movable tile, so a saved type with an empty list
    // finds no match and fails below.
    for (const auto& tile : def.Tiles)
        if (!tile.Locked) ++movable[tile.Shape];
    size_t types = 0;
    for (const auto& [type, list] : state.TileStates) {
        auto it = movable.find(type);
        if (it == movable.end() || it->second != list.size()) return false;
        // With three movable tiles of a type, {2, 0, 1} passes, {0, 0, 1} fails on the repeated 0
        // and {0, 1, 3} fails on the range. As the lengths are equal too, a list that passes uses
        // each place exactly once.
        std::vector<bool> seen(list.size(), false);
        for (int32_t place : list) {
            if (place < 0 || size_t(place) >= list.size() || seen[size_t(place)]) return false;
            seen[size_t(place)] = true;
        }
        ++types;
    }
    // The loop has shown that each saved type is on the board; equal counts show that no movable
    // type of the board is absent from the save.
    return types == movable.size();
}
} // namespace

engine::Routine SessionManager::JudgeSavedStates()
{
    auto* catalogue = data::DataManager::Instance();
    if (!catalogue || !PlayerSession) co_return;
    std::vector<std::string> ids;
    // The ids are copied because the loop erases entries and waits for boards, and LevelStates may
    // change during a wait. An iterator kept across that could be invalid.
    for (const auto& [id, state] : LevelStates) ids.push_back(id);
    bool dropped = false;
    std::set<std::string> notCounted;
    // Before the menus exist there is no board cache: the definitions come from the content itself.
    spectrel::application::ContentBoardDefLoader contentBoards;
    for (const std::string& id : ids) {
        auto found = LevelStates.find(id);
        if (found == LevelStates.end()) continue;
        const data::Level* level = catalogue->GetLevel(id);
        const data::Cluster* cluster = level && level->Pack ? level->Pack->Cluster : nullptr;
        std::string why;
        if (!level) {
            // Kept for a content update that brings the level back, but no solve of a level that is not there.
            engine::Log::Warning("SessionManager: the saved state of " + id + " is for no level of the campaign; it is kept, not counted");
            notCounted.insert(id);
            continue;
        }
        // Either condition is enough to keep the state: a cluster opened earlier still counts when
        // its requirement is now above the player's XP. A level without a pack has no cluster and
        // skips this test.
        if (cluster && !IsClusterOpened(*cluster) && !IsClusterRequirementMet(*cluster))
            why = "is for a level in a cluster the player cannot open";
        // A state that would count as a solve must be one of its board: the file could say anything.
        auto* cache = spectrel::game::BoardCache::Instance();
        // contentBoards lives as long as the routine, so it can be used across the wait. With
        // neither a cache loader nor a ContentManager, boards is null and the arrangement is not
        // compared.
        spectrel::game::IBoardDefLoader* boards = cache && cache->Loader ? cache->Loader
                                                  : spectrel::application::ContentManager::Instance() ? &contentBoards
                                                                                                      : nullptr;
        // A board is loaded only for a state that would count as a solve; unfinished ones pass
        // without it. A definition that does not arrive is treated as no fit.
        if (why.empty() && found->second.Moves > 0 && found->second.CheckComplete() && boards) {
            std::shared_ptr<spectrel::data::BoardDef> def;
            co_await boards->LoadBoardDef(level->BoardAssetName,
                                                 [&def](std::shared_ptr<spectrel::data::BoardDef> loaded) { def = std::move(loaded); });
            // The entry may have been removed or replaced during the wait, so it is looked up anew
            // before it is read.
            found = LevelStates.find(id);
            if (found == LevelStates.end()) continue;
            if (!def || !FitsDefinition(found->second, *def)) why = "does not fit its board";
        }
        if (why.empty()) continue;
        engine::Log::Warning("SessionManager: the saved state of " + id + " " + why + "; it is dropped");
        LevelStates.erase(id);
        dropped = true;
    }
    if (dropped) SaveLevelStates();
    recordUnrecordedSolves(notCounted);
}

// A solved arrangement with moves is a solve whose record may not have reached the disk (the game
// ended between the last move's save and the progress save): record it, as often as it is found.
void SessionManager::recordUnrecordedSolves(const std::set<std::string>& notCounted)
{
    // Collected first, because the second loop erases from LevelStates. The test for empty
    // TileStates keeps out a state with no tiles, whatever CheckComplete answers for it.
    std::vector<std::string> solved;
    for (const auto& [id, state] : LevelStates)
        if (state.Moves > 0 && !state.TileStates.empty() && state.CheckComplete() && !notCounted.count(id)) solved.push_back(id);
    if (solved.empty()) return;
    for (const auto& id : solved) {
        // CompleteLevel reads just the Id, so a bare Level is enough, and this also works without
        // a catalogue.
        data::Level level;
        level.Id = id;
        engine::Log::Warning("SessionManager: " + id + " was solved in " + std::to_string(LevelStates[id].Moves) +
                             " moves before the game ended; recording the solve");
        CompleteLevel(level, LevelStates[id].Moves);
        LevelStates.erase(id);
    }
    // The progress is written before the solved states are removed from the disk. If the game ends
    // in between, the solve is found again at the next load, and CompleteLevel gives no second XP
    // for it.
    SaveNow();
    SaveLevelStates();
}

void SessionManager::Save(bool isMajorSave)
{
    willSave = true;
    willMajorSave = willMajorSave || isMajorSave;
}

// With no save due this returns true and leaves lastWriteSucceeded alone, so true does not mean
// that something was written.
bool SessionManager::SaveNow()
{
    bool written = true;
    if (willSave && PlayerSession != nullptr && SaveSystem != nullptr) {
        if (willMajorSave) engine::Log::Info("Major save");
        const DateTime now = DateTime::UtcNow();
        // A clock set back must not take play time away.
        if (now.Ticks > lastPlayTimeMark.Ticks) PlayerSession->TotalPlayTime += now - lastPlayTimeMark;
        // The mark moves even when the clock went back. With a mark at 10:00 and the clock set to
        // 9:00, this save adds nothing, and one at 9:05 adds five minutes instead of nothing until
        // 10:00 has passed.
        lastPlayTimeMark = now;
        written = SaveSystem->SaveSession(PlayerSession, willMajorSave);
        lastWriteSucceeded = written;
        if (!written) engine::Log::Error("SessionManager: the session could not be written; the previous save is kept");
    }
    // The request is used up even when the write failed; the changes stay in memory and are
    // written when the next Save is due.
    willSave = false;
    willMajorSave = false;
    return written;
}

void SessionManager::LateUpdate() { SaveNow(); }

void SessionManager::OnQuit() { SaveNow(); }

// Clears the record in place, so what VantorPlayerSession::ResetProgress spares is kept, and
// pointers to the session see the reset.
void SessionManager::ResetPlayerSession()
{
    if (!PlayerSession) return;
    PlayerSession->ResetProgress();
    Save(true);
}

// Puts a fresh copy of the snapshot in place of the record, so nothing of the old one carries
// over, and pointers taken earlier still lead to the old object.
void SessionManager::ClearPlayerSession()
{
    PlayerSession = GetSessionFromSnapshot();
    Save(true);
}

// The pointer leads into LevelStates, so do not keep it across a removal or a reload. Null means
// no saved state.
const spectrel::session::LevelState* SessionManager::GetLevelState(const std::string& id) const
{
    auto it = LevelStates.find(id);
    return it != LevelStates.end() ? &it->second : nullptr;
}

void SessionManager::SaveLevelState(const std::string& id, const spectrel::session::LevelState& levelState)
{
    LevelStates[id] = levelState;
    SaveLevelStates();
}

void SessionManager::RemoveLevelState(const std::string& levelId)
{
    LevelStates.erase(levelId);
    SaveLevelStates();
}

bool SessionManager::SaveLevelStates()
{
    // Works before Init too: the save system is made on first use, and Init later puts a new one
    // in its place.
    if (!SaveSystem) SaveSystem = std::make_unique<spectrel::save::SaveSystem<VantorPlayerSession>>();
    lastWriteSucceeded = SaveSystem->SaveLevelStates(LevelStates);
    return lastWriteSucceeded;
}

spectrel::save::AverageScoreTable SessionManager::LoadLevelScores()
{
    if (!SaveSystem) SaveSystem = std::make_unique<spectrel::save::SaveSystem<VantorPlayerSession>>();
    return SaveSystem->LoadAverageLevelScores();
}

const spectrel::save::AverageScoreTable& SessionManager::LevelScores()
{
    // Loaded once and then kept. An empty table does not count as loaded, so it is asked for again
    // at each call until it has entries.
    if (levelScores.empty()) levelScores = LoadLevelScores();
    return levelScores;
}

bool SessionManager::SaveAverageLevelScores(const spectrel::save::AverageScoreTable& averageLevelScores)
{
    if (!SaveSystem) SaveSystem = std::make_unique<spectrel::save::SaveSystem<VantorPlayerSession>>();
    return SaveSystem->SaveAverageLevelScores(averageLevelScores);
}

// Judged by XP alone, whether opened or not, and in the catalogue's order, on which
// GetNextIncompleteAndUnlockedCluster relies. The catalogue keeps ownership of the clusters.
std::vector<data::Cluster*> SessionManager::GetAvailableClusters() const
{
    std::vector<data::Cluster*> available;
    if (auto* data = data::DataManager::Instance())
        for (const auto& cluster : data->GetClusters())
            if (IsClusterRequirementMet(*cluster)) available.push_back(cluster.get());
    return available;
}

// Before the session has loaded every question gets "no" and every change is ignored.
bool SessionManager::IsClusterRequirementMet(const data::Cluster& cluster) const
{
    return PlayerSession && PlayerSession->Xp >= cluster.XpRequired;
}

// The XP requirement is not checked here. An id already in the list is not added twice, but the
// major save is asked for either way.
void SessionManager::OpenCluster(const data::Cluster& cluster)
{
    if (!PlayerSession) return;
    if (!Contains(PlayerSession->OpenedClusters, cluster.Id)) PlayerSession->OpenedClusters.push_back(cluster.Id);
    Save(true);
}

bool SessionManager::IsClusterOpened(const data::Cluster& cluster) const
{
    return PlayerSession && Contains(PlayerSession->OpenedClusters, cluster.Id);
}

// A cluster without packs counts as complete, since all_of is true for an empty range;
// IsPackComplete treats a pack without levels the same way.
bool SessionManager::IsClusterComplete(const data::Cluster& cluster) const
{
    return std::all_of(cluster.Packs.begin(), cluster.Packs.end(), [this](const data::Pack& p) { return IsPackComplete(p); });
}

// Boss packs are passed over: with packs A and B and boss pack C, completing A and B is enough,
// while IsClusterComplete also needs C.
bool SessionManager::IsClusterNormalComplete(const data::Cluster& cluster) const
{
    return std::all_of(cluster.Packs.begin(), cluster.Packs.end(),
                       [this](const data::Pack& p) { return p.IsBoss || IsPackComplete(p); });
}

bool SessionManager::IsPackOpened(const data::Pack& pack) const { return PlayerSession && Contains(PlayerSession->OpenedPacks, pack.Id); }

void SessionManager::OpenPack(const data::Pack& pack)
{
    if (!PlayerSession) return;
    if (!Contains(PlayerSession->OpenedPacks, pack.Id)) PlayerSession->OpenedPacks.push_back(pack.Id);
    Save(true);
}

bool SessionManager::IsPackComplete(const data::Pack& pack) const
{
    return std::all_of(pack.Levels.begin(), pack.Levels.end(), [this](const data::Level& l) { return IsLevelComplete(l.Id); });
}

// Having an entry is what makes a level complete, whatever its score. The pointer leads into
// PlayerLevelScores and may become invalid once CompleteLevel adds an entry.
const PlayerLevelScore* SessionManager::findScore(const std::string& levelId) const
{
    if (!PlayerSession) return nullptr;
    for (const auto& score : PlayerSession->PlayerLevelScores)
        if (score.LevelId == levelId) return &score;
    return nullptr;
}

bool SessionManager::IsLevelComplete(const std::string& levelId) const { return findScore(levelId) != nullptr; }

// XP depends on whether an entry exists: a first solve in 14 moves adds one and returns 1, a later
// one in 12 moves just hands 12 to Update and returns 0.
int32_t SessionManager::CompleteLevel(const data::Level& level, int32_t score)
{
    if (!PlayerSession) return 0;
    auto& scores = PlayerSession->PlayerLevelScores;
    auto it = std::find_if(scores.begin(), scores.end(), [&](const PlayerLevelScore& s) { return s.LevelId == level.Id; });
    int32_t xpWon = 0;
    if (it == scores.end()) {
        scores.push_back(PlayerLevelScore{level.Id, 0});
        // push_back may move the list's storage, so the iterator is taken again from the end.
        it = scores.end() - 1;
        xpWon = 1;
    }
    it->Update(score);
    PlayerSession->Xp += xpWon;
    Save(true);
    return xpWon;
}

// An unsolved level also gives 0; IsLevelComplete tells whether there is a score.
int32_t SessionManager::GetLevelScore(const std::string& levelId) const
{
    const auto* score = findScore(levelId);
    return score != nullptr ? score->Score : 0;
}

int32_t SessionManager::GetSubmittedScoreCount(const std::string& levelId) const
{
    if (!PlayerSession) return 0;
    for (const auto& entry : PlayerSession->SubmittedScores)
        if (entry.LevelId == levelId) return entry.Count;
    return 0;
}

// Asks for no save itself, so the count reaches the disk with the next session save.
void SessionManager::CountSubmittedScore(const std::string& levelId)
{
    if (!PlayerSession) return;
    for (auto& entry : PlayerSession->SubmittedScores)
        if (entry.LevelId == levelId) {
            ++entry.Count;
            return;
        }
    PlayerSession->SubmittedScores.push_back({levelId, 1});
}

data::Cluster* SessionManager::GetNextIncompleteAndUnlockedCluster(const data::Cluster* afterThisOne) const
{
    if (afterThisOne == nullptr) return nullptr;
    bool metAfter = false;
    for (auto* cluster : GetAvailableClusters()) {
        // Tested before metAfter is set, so the given cluster is never its own successor. With A,
        // B, C, D available and C complete, asking after B gives D. The search does not wrap
        // round, and a cluster that is not available itself gives null.
        if (metAfter && !IsClusterComplete(*cluster)) return cluster;
        if (cluster->Id == afterThisOne->Id) metAfter = true;
    }
    return nullptr;
}

void SessionManager::SetLastVisitedLevelPerPack(const std::string& packId, const std::string& levelId)
{
    if (!PlayerSession) return;
    auto& list = PlayerSession->LastVisitedLevelPerPack;
    auto it = std::find_if(list.begin(), list.end(), [&](const LevelPerPack& e) { return e.PackId == packId; });
    if (it == list.end()) {
        // The braces fill LevelId, then PackId. The level is set below for new and existing
        // entries alike.
        list.push_back(LevelPerPack{"", packId});
        it = list.end() - 1;
    }
    it->LevelId = levelId;
    Save(false);
}

std::optional<std::string> SessionManager::GetLastVistedLevelPerPack(const std::string& packId) const
{
    if (!PlayerSession) return std::nullopt;
    for (const auto& entry : PlayerSession->LastVisitedLevelPerPack)
        if (entry.PackId == packId) return entry.LevelId;
    return std::nullopt;
}

// CompleteLevel keeps one entry per level, so replays do not raise the count.
int32_t SessionManager::GetPlayedLevelCount() const { return PlayerSession ? int32_t(PlayerSession->PlayerLevelScores.size()) : 0; }

} // namespace vantor::session
