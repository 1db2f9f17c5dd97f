/*
 * Resets the game's part of the player record and carries it to and from the save. WriteFields and
 * ReadFields both run VisitFields, one with a writer and one with a reader, so a field's name and
 * type are given once for both directions. The base class handles its own fields after these.
 */
#include "game/session/vantor_player_session.h"

#include "lib/save/record_fields.h"

namespace vantor::session {

// The seen flags, ScoresHidden, the rating fields and SubmittedScores are left as they are, so the
// count of sent scores goes on across resets.
void VantorPlayerSession::ResetProgress()
{
    PlayerSession::ResetProgress();
    OpenedClusters.clear();
    OpenedPacks.clear();
    PlayerLevelScores.clear();
    LastVisitedLevelPerPack.clear();
    // The member hides the type of the same name here, so the type needs its namespace.
    DailyPuzzleState = session::DailyPuzzleState();
    CurrentLevelInProgress.reset();
    LastVisitedCluster.reset();
}

namespace {
// The game record's members, in the order they are saved.
template <class V, class S>
void VisitFields(V& v, S& s)
{
    // The quoted names identify the fields in the save; renaming one would cut existing saves off
    // from it.
    v.StringList("OpenedClusters", s.OpenedClusters);
    v.StringList("OpenedPacks", s.OpenedPacks);
    v.List("PlayerLevelScores", s.PlayerLevelScores, [](auto& e, auto& score) {
        e.String("LevelId", score.LevelId);
        e.Int("Score", score.Score);
    });
    v.Object("DailyPuzzleState", s.DailyPuzzleState);
    v.List("LastVisitedLevelPerPack", s.LastVisitedLevelPerPack, [](auto& e, auto& entry) {
        e.String("LevelId", entry.LevelId);
        e.String("PackId", entry.PackId);
    });
    v.String("CurrentLevelInProgress", s.CurrentLevelInProgress);
    v.String("LastVisitedCluster", s.LastVisitedCluster);
    v.Bool("HasSeenAtt", s.HasSeenAtt);
    v.Bool("HasSeenSecretLevelPopup", s.HasSeenSecretLevelPopup);
    v.Bool("ScoresHidden", s.ScoresHidden);
    v.Bool("HasRatedGame", s.HasRatedGame);
    v.DateTime("LastRatePopupTime", s.LastRatePopupTime, spectrel::utils::DateTimeKind::Utc);
    v.List("SubmittedScores", s.SubmittedScores, [](auto& e, auto& entry) {
        e.String("LevelId", entry.LevelId);
        e.Int("Count", entry.Count);
    });
}
} // namespace

void VantorPlayerSession::WriteFields(spectrel::save::RecordWriter& w) const
{
    spectrel::save::FieldWriter fields(w);
    VisitFields(fields, *this);
    WriteBaseFields(w);
}

void VantorPlayerSession::ReadFields(const spectrel::save::RecordReader& r)
{
    spectrel::save::FieldReader fields(r);
    VisitFields(fields, *this);
    ReadBaseFields(r);
}

} // namespace vantor::session
