#pragma once
// Today's daily puzzles, kept inside the session so the set survives restarts and stays the same all day.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ordered_map.h"
#include "lib/utils/date_time.h"

namespace spectrel::save {
class RecordWriter;
class RecordReader;
} // namespace spectrel::save

namespace vantor::session {

enum class DailyPuzzleType { Past = 0, Present = 1, Future = 2 };
inline constexpr std::array<DailyPuzzleType, 3> AllDailyPuzzleTypes = {DailyPuzzleType::Past, DailyPuzzleType::Present,
                                                                       DailyPuzzleType::Future};
std::string ToString(DailyPuzzleType type);
// By name ("Past") or by number ("0").
std::optional<DailyPuzzleType> DailyPuzzleTypeFromString(const std::string& text);

class DailyPuzzleState {
public:
    // Local midnight of the session's calendar day; saved as that date too, so another time zone
    // reads back the same day.
    spectrel::utils::DateTime SessionStartDate;
    bool SessionIsActive = false;
    bool HasRevealedDivination = false;
    engine::OrderedMap<DailyPuzzleType, std::optional<std::string>> PackIds;
    engine::OrderedMap<DailyPuzzleType, std::optional<std::string>> LevelIds; // none: no puzzle of that type today
    engine::OrderedMap<DailyPuzzleType, bool> CompleteStates;
    engine::OrderedMap<DailyPuzzleType, int32_t> ComplimentIndices; // 1..15
    int32_t CurrentPage = 0;
    bool HasSeenADivination = false;
    std::vector<std::string> PreviousDailyLevels; // every level ever picked, first pick order, no duplicates
    std::vector<std::string> PreviousPastLevels;  // levels picked as Past, least recently picked first

    void SetPackId(DailyPuzzleType type, const std::optional<std::string>& packId);
    std::optional<std::string> GetPackId(DailyPuzzleType type) const;
    void SetLevelId(DailyPuzzleType type, const std::optional<std::string>& levelId);
    std::optional<std::string> GetLevelId(DailyPuzzleType type) const;
    void Complete(DailyPuzzleType type) { CompleteStates[type] = true; }
    bool IsComplete(DailyPuzzleType type) const;
    bool IsAvailable(DailyPuzzleType type) const;
    void StartSession(spectrel::utils::DateTime startDate);
    // The session belongs to another calendar day than `today` (earlier, or later after a clock correction).
    bool IsForAnotherDay(spectrel::utils::DateTime today) const;
    void EndSession();
    bool AllAvailablePuzzlesComplete() const;

    void WriteFields(spectrel::save::RecordWriter& writer) const;
    void ReadFields(const spectrel::save::RecordReader& reader);

    bool operator==(const DailyPuzzleState&) const = default;
};

} // namespace vantor::session
