#include "lib/session/player_session.h"

#include <nlohmann/json.hpp>

#include "lib/save/record_io.h"

namespace spectrel::session {

void PlayerSession::ResetProgress()
{
    Xp = 0;
    NumResets += 1;
}

void PlayerSession::WriteFields(save::RecordWriter& writer) const { WriteBaseFields(writer); }
void PlayerSession::ReadFields(const save::RecordReader& reader) { ReadBaseFields(reader); }

void PlayerSession::WriteBaseFields(save::RecordWriter& w) const
{
    w.Int("Xp", Xp);
    w.Bool("SoundMuted", SoundMuted);
    w.Bool("MusicMuted", MusicMuted);
    w.Bool("SfxMuted", SfxMuted);
    w.Int("NumResets", NumResets);
    w.DateTime("SessionStartTime", SessionStartTime);
    w.Duration("TotalPlayTime", TotalPlayTime);
}

void PlayerSession::ReadBaseFields(const save::RecordReader& r)
{
    r.Int("Xp", Xp);
    r.Bool("SoundMuted", SoundMuted);
    r.Bool("MusicMuted", MusicMuted);
    r.Bool("SfxMuted", SfxMuted);
    r.Int("NumResets", NumResets);
    r.DateTime("SessionStartTime", SessionStartTime, utils::DateTimeKind::Local);
    r.Duration("TotalPlayTime", TotalPlayTime);
}

} // namespace spectrel::session
