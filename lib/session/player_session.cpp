/*
 * Resets the base progress and saves or loads its fields; one template lists the fields for both
 * directions, so writing and reading cannot drift apart in names or order.
 */
#include "lib/session/player_session.h"

#include "lib/save/record_fields.h"

namespace spectrel::session {

void PlayerSession::ResetProgress()
{
    Xp = 0;
    NumResets += 1;
}

void PlayerSession::WriteFields(save::RecordWriter& writer) const { WriteBaseFields(writer); }
void PlayerSession::ReadFields(const save::RecordReader& reader) { ReadBaseFields(reader); }

namespace {
// The members every game's record ends with, in the order they are saved.
template <class V, class S>
void VisitBaseFields(V& v, S& s)
{
    // S is const when writing and mutable when reading. Renaming a key makes older records lose
    // that field on load, because a missing member leaves the current value.
    v.Int("Xp", s.Xp);
    v.Bool("SoundMuted", s.SoundMuted);
    v.Bool("MusicMuted", s.MusicMuted);
    v.Bool("SfxMuted", s.SfxMuted);
    v.Int("NumResets", s.NumResets);
    v.DateTime("SessionStartTime", s.SessionStartTime, utils::DateTimeKind::Local);
    v.Duration("TotalPlayTime", s.TotalPlayTime);
}
} // namespace

void PlayerSession::WriteBaseFields(save::RecordWriter& w) const
{
    save::FieldWriter fields(w);
    VisitBaseFields(fields, *this);
}

void PlayerSession::ReadBaseFields(const save::RecordReader& r)
{
    save::FieldReader fields(r);
    VisitBaseFields(fields, *this);
}

} // namespace spectrel::session
