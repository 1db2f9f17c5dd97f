#pragma once
// The base progress record of the library; the game derives its own record from it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "lib/utils/date_time.h"

namespace spectrel::save {
class RecordWriter;
class RecordReader;
} // namespace spectrel::save

namespace spectrel::session {

class PlayerSession {
public:
    virtual ~PlayerSession() = default;

    int32_t Xp = 0;
    bool SoundMuted = false;
    bool MusicMuted = false;
    bool SfxMuted = false;
    int32_t NumResets = 0;                 // decides cloud-save conflicts
    utils::DateTime SessionStartTime;      // local time: when the session was loaded in this run
    utils::TimeSpan TotalPlayTime;         // over all runs

    // Xp back to 0, one more reset; nothing else of the base changes.
    virtual void ResetProgress();

    // Members under their field names; derived records add theirs before the base's.
    virtual void WriteFields(save::RecordWriter& writer) const;
    // Missing members leave fields as they are; a member of the wrong type throws SaveFormatError.
    virtual void ReadFields(const save::RecordReader& reader);

    bool operator==(const PlayerSession&) const = default;

protected:
    void WriteBaseFields(save::RecordWriter& writer) const;
    void ReadBaseFields(const save::RecordReader& reader);
};

struct PlayerLevelScore {
    std::string LevelId;
    int32_t Score = 0; // best (lowest) move count; 0 until the first score

    // Keeps the lower count; any count replaces a score of 0 or less.
    void Update(int32_t latestScore)
    {
        if (Score <= 0 || latestScore < Score) Score = latestScore;
    }
    bool operator==(const PlayerLevelScore&) const = default;
};

} // namespace spectrel::session
