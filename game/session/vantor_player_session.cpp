#include "game/session/vantor_player_session.h"

#include <nlohmann/json.hpp>

#include "lib/save/record_io.h"

namespace vantor::session {

using spectrel::save::Json;

void VantorPlayerSession::ResetProgress()
{
    PlayerSession::ResetProgress();
    OpenedClusters.clear();
    OpenedPacks.clear();
    PlayerLevelScores.clear();
    LastVisitedLevelPerPack.clear();
    DailyPuzzleState = session::DailyPuzzleState();
    CurrentLevelInProgress.reset();
    LastVisitedCluster.reset();
}

void VantorPlayerSession::WriteFields(spectrel::save::RecordWriter& w) const
{
    w.StringList("OpenedClusters", OpenedClusters);
    w.StringList("OpenedPacks", OpenedPacks);
    w.BeginArray("PlayerLevelScores");
    for (const auto& score : PlayerLevelScores) {
        w.BeginObject();
        w.String("LevelId", std::string_view(score.LevelId));
        w.Int("Score", score.Score);
        w.End();
    }
    w.End();
    w.BeginObject("DailyPuzzleState");
    DailyPuzzleState.WriteFields(w);
    w.End();
    w.BeginArray("LastVisitedLevelPerPack");
    for (const auto& entry : LastVisitedLevelPerPack) {
        w.BeginObject();
        w.String("LevelId", std::string_view(entry.LevelId));
        w.String("PackId", std::string_view(entry.PackId));
        w.End();
    }
    w.End();
    w.String("CurrentLevelInProgress", CurrentLevelInProgress);
    w.String("LastVisitedCluster", LastVisitedCluster);
    w.Bool("HasSeenAtt", HasSeenAtt);
    w.Bool("HasSeenSecretLevelPopup", HasSeenSecretLevelPopup);
    w.Bool("ScoresHidden", ScoresHidden);
    w.Bool("HasRatedGame", HasRatedGame);
    w.DateTime("LastRatePopupTime", LastRatePopupTime);
    WriteBaseFields(w);
}

namespace {
// Arrays of small records; null entries are skipped.
template <typename Item, typename ReadItem>
void ReadRecordList(const Json* source, const char* name, std::vector<Item>& items, ReadItem read)
{
    if (source == nullptr) return;
    if (!source->is_array()) throw spectrel::save::SaveFormatError(std::string("member \"") + name + "\" is not an array");
    items.clear();
    for (const auto& entry : *source) {
        if (entry.is_null()) continue;
        Item item;
        read(spectrel::save::RecordReader(entry), item);
        items.push_back(std::move(item));
    }
}
} // namespace

void VantorPlayerSession::ReadFields(const spectrel::save::RecordReader& r)
{
    r.StringList("OpenedClusters", OpenedClusters);
    r.StringList("OpenedPacks", OpenedPacks);
    ReadRecordList(r.Find("PlayerLevelScores"), "PlayerLevelScores", PlayerLevelScores,
                   [](const spectrel::save::RecordReader& e, PlayerLevelScore& s) {
                       e.String("LevelId", s.LevelId);
                       e.Int("Score", s.Score);
                   });
    if (auto daily = r.Object("DailyPuzzleState")) DailyPuzzleState.ReadFields(*daily);
    ReadRecordList(r.Find("LastVisitedLevelPerPack"), "LastVisitedLevelPerPack", LastVisitedLevelPerPack,
                   [](const spectrel::save::RecordReader& e, LevelPerPack& v) {
                       e.String("LevelId", v.LevelId);
                       e.String("PackId", v.PackId);
                   });
    r.String("CurrentLevelInProgress", CurrentLevelInProgress);
    r.String("LastVisitedCluster", LastVisitedCluster);
    r.Bool("HasSeenAtt", HasSeenAtt);
    r.Bool("HasSeenSecretLevelPopup", HasSeenSecretLevelPopup);
    r.Bool("ScoresHidden", ScoresHidden);
    r.Bool("HasRatedGame", HasRatedGame);
    r.DateTime("LastRatePopupTime", LastRatePopupTime, spectrel::utils::DateTimeKind::Utc);
    ReadBaseFields(r);
}

} // namespace vantor::session
