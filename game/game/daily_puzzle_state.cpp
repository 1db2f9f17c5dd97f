/*
 * Holds one day's set of puzzles and converts it to and from a save record. StartSession clears
 * the day's levels and completions and draws the compliment numbers; SetLevelId and SetPackId then
 * fill the maps, and the getters answer from them, treating a missing entry as no value or not
 * complete. SetLevelId also extends two history lists that neither StartSession nor EndSession
 * clears. WriteFields and ReadFields must agree on the field names, and the map keys are the texts
 * made by ToString.
 */
#include "game/game/daily_puzzle_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"
#include "game/data/data_manager.h"
#include "lib/save/record_io.h"
#include "lib/utils/ilist_extensions.h"

namespace vantor::session {

using spectrel::save::Json;

// These names are also the map keys in the save, so after renaming one, saved entries under the
// old name would be skipped on reading.
std::string ToString(DailyPuzzleType type)
{
    switch (type) {
    case DailyPuzzleType::Past: return "Past";
    case DailyPuzzleType::Present: return "Present";
    case DailyPuzzleType::Future: return "Future";
    }
    // Reached only by a value cast from outside the enum: 7 gives "7".
    return std::to_string(int(type));
}

std::optional<DailyPuzzleType> DailyPuzzleTypeFromString(const std::string& text)
{
    // Matching is exact and case-sensitive: "Past" and "0" both give Past, while "past" gives
    // none.
    for (auto type : AllDailyPuzzleTypes)
        if (text == ToString(type) || text == std::to_string(int(type))) return type;
    return std::nullopt;
}

void DailyPuzzleState::SetPackId(DailyPuzzleType type, const std::optional<std::string>& packId)
{
    // A none is stored too, so the type keeps an entry without a value. The pack's name is looked
    // up for the log line alone.
    PackIds[type] = packId;
    std::string name;
    if (auto* data = data::DataManager::Instance(); data != nullptr && packId)
        if (auto* pack = data->GetPack(*packId)) name = pack->Name;
    engine::Log::Info("DailyPuzzleState: Pack for " + ToString(type) + " = " + packId.value_or("") + " (" + name + ")");
}

std::optional<std::string> DailyPuzzleState::GetPackId(DailyPuzzleType type) const
{
    auto it = PackIds.find(type);
    // A type without an entry and a type whose entry is none look the same to the caller.
    return it != PackIds.end() ? it->second : std::nullopt;
}

void DailyPuzzleState::SetLevelId(DailyPuzzleType type, const std::optional<std::string>& levelId)
{
    LevelIds[type] = levelId;
    engine::Log::Info("DailyPuzzleState: Level for " + ToString(type) + " = " + levelId.value_or(""));
    // A level picked again keeps its first place in the list.
    if (levelId && std::find(PreviousDailyLevels.begin(), PreviousDailyLevels.end(), *levelId) == PreviousDailyLevels.end())
        PreviousDailyLevels.push_back(*levelId);
    // Erasing before appending moves a repeated level to the end: with a, b, c stored, picking a
    // gives b, c, a.
    if (levelId && type == DailyPuzzleType::Past) {
        std::erase(PreviousPastLevels, *levelId);
        PreviousPastLevels.push_back(*levelId);
    }
}

std::optional<std::string> DailyPuzzleState::GetLevelId(DailyPuzzleType type) const
{
    auto it = LevelIds.find(type);
    return it != LevelIds.end() ? it->second : std::nullopt;
}

bool DailyPuzzleState::IsComplete(DailyPuzzleType type) const
{
    auto it = CompleteStates.find(type);
    return it != CompleteStates.end() && it->second;
}

bool DailyPuzzleState::IsAvailable(DailyPuzzleType type) const { return GetLevelId(type).has_value(); }

// HasSeenADivination and both history lists carry over from day to day. PackIds is not cleared
// either; SetPackId overwrites its entries type by type.
void DailyPuzzleState::StartSession(spectrel::utils::DateTime startDate)
{
    engine::Log::Info("DailyPuzzleState.StartSession: " + startDate.ToString());
    SessionIsActive = true;
    HasRevealedDivination = false;
    SessionStartDate = startDate;
    CurrentPage = 0;
    LevelIds.clear();
    CompleteStates.clear();
    // Shuffling 1 to 15 and taking the first three gives three different numbers without
    // redrawing: an order starting 7, 2, 15 gives Past 7, Present 2 and Future 15.
    std::vector<int32_t> numbers;
    for (int32_t i = 1; i <= 15; ++i) numbers.push_back(i);
    spectrel::utils::IListExtensions::Shuffle(numbers);
    ComplimentIndices[DailyPuzzleType::Past] = numbers[0];
    ComplimentIndices[DailyPuzzleType::Present] = numbers[1];
    ComplimentIndices[DailyPuzzleType::Future] = numbers[2];
}

bool DailyPuzzleState::IsForAnotherDay(spectrel::utils::DateTime today) const
{
    // Date() drops the time, so 00:05 and 23:50 of one day compare equal.
    return SessionStartDate.Date().Ticks != today.Date().Ticks;
}

void DailyPuzzleState::EndSession()
{
    engine::Log::Info("DailyPuzzleState.EndSession");
    SessionIsActive = false;
    HasRevealedDivination = false;
    // With the levels gone, IsAvailable is false for each type until new ones are set.
    // SessionStartDate stays as it was.
    LevelIds.clear();
    CompleteStates.clear();
}

bool DailyPuzzleState::AllAvailablePuzzlesComplete() const
{
    if (!SessionIsActive) return false;
    // A type without a level does not hold up the day: with no Present puzzle, solving Past and
    // Future is enough. An active session without a single level counts as complete too.
    for (auto type : AllDailyPuzzleTypes)
        if (IsAvailable(type) && !IsComplete(type)) return false;
    return true;
}

namespace {

// The caller's write function picks the record type of the values, so one template serves strings,
// flags and numbers.
template <typename V, typename WriteValue>
void WriteTypeMap(spectrel::save::RecordWriter& w, const char* name, const engine::OrderedMap<DailyPuzzleType, V>& map, WriteValue write)
{
    w.BeginObject(name);
    for (const auto& [type, value] : map) write(ToString(type), value);
    w.End();
}

// Unknown keys are skipped: a newer game's extra type must not make the whole save unreadable.
template <typename V, typename ReadValue>
void ReadTypeMap(const Json* source, engine::OrderedMap<DailyPuzzleType, V>& map, ReadValue read)
{
    // An absent field leaves the map as it was. The map is cleared only after the object check, so
    // a wrong type throws before anything is lost.
    if (source == nullptr) return;
    if (!source->is_object()) throw spectrel::save::SaveFormatError("a daily-puzzle map is not an object");
    map.clear();
    for (auto it = source->begin(); it != source->end(); ++it)
        if (auto type = DailyPuzzleTypeFromString(it.key())) map[*type] = read(it.value());
}

std::string SessionDayText(const spectrel::utils::DateTime& date)
{
    // Zero ticks stands for an unset date here, as it does in ReadFields.
    if (date.Ticks == 0) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year(), date.Month(), date.Day());
    return text;
}

// "yyyy-MM-dd" as local midnight; none for anything else.
std::optional<spectrel::utils::DateTime> ParseSessionDay(const std::string& text)
{
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The tail character catches leftovers: "2024-3-5xx" has ten characters but yields four
    // fields, so it is refused, and "2024-3-5" fails on length.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    return spectrel::utils::DateTime::FromParts(y, m, d, 0, 0, 0, 0, spectrel::utils::DateTimeKind::Local);
}

} // namespace

void DailyPuzzleState::WriteFields(spectrel::save::RecordWriter& w) const
{
    auto text = [&w](const std::string& key, const std::optional<std::string>& v) { w.String(key, v); };
    w.DateTime("SessionStartDate", SessionStartDate);
    w.Bool("SessionIsActive", SessionIsActive);
    w.Bool("HasRevealedDivination", HasRevealedDivination);
    WriteTypeMap(w, "PackIds", PackIds, text);
    WriteTypeMap(w, "LevelIds", LevelIds, text);
    WriteTypeMap(w, "CompleteStates", CompleteStates, [&w](const std::string& key, bool v) { w.Bool(key, v); });
    WriteTypeMap(w, "ComplimentIndices", ComplimentIndices, [&w](const std::string& key, int32_t v) { w.Int(key, v); });
    w.Int("CurrentPage", CurrentPage);
    w.Bool("HasSeenADivination", HasSeenADivination);
    w.StringList("PreviousDailyLevels", PreviousDailyLevels);
    w.StringList("PreviousPastLevels", PreviousPastLevels);
    // The temporary string lives until the call returns, so the view stays valid during it.
    w.String("SessionDay", std::string_view(SessionDayText(SessionStartDate)));
}

void DailyPuzzleState::ReadFields(const spectrel::save::RecordReader& r)
{
    using namespace spectrel::save;
    r.DateTime("SessionStartDate", SessionStartDate, spectrel::utils::DateTimeKind::Local);
    r.Bool("SessionIsActive", SessionIsActive);
    r.Bool("HasRevealedDivination", HasRevealedDivination);
    ReadTypeMap(r.Find("PackIds"), PackIds, [](const Json& v) { return ReadString(v, "PackIds"); });
    ReadTypeMap(r.Find("LevelIds"), LevelIds, [](const Json& v) { return ReadString(v, "LevelIds"); });
    // A null is taken as false here, and as 0 for the compliment numbers below, instead of
    // reaching the typed reader.
    ReadTypeMap(r.Find("CompleteStates"), CompleteStates, [](const Json& v) { return v.is_null() ? false : ReadBool(v, "CompleteStates"); });
    ReadTypeMap(r.Find("ComplimentIndices"), ComplimentIndices,
                [](const Json& v) { return v.is_null() ? 0 : ReadInt32(v, "ComplimentIndices"); });
    r.Int("CurrentPage", CurrentPage);
    r.Bool("HasSeenADivination", HasSeenADivination);
    r.StringList("PreviousDailyLevels", PreviousDailyLevels);
    r.StringList("PreviousPastLevels", PreviousPastLevels);
    // The calendar day wins over the instant: an instant read in another zone can fall on another day.
    // Files without it read the instant as the local day.
    std::optional<std::string> day;
    r.String("SessionDay", day);
    // Must follow the read of SessionStartDate, which it replaces. Midnight on 5 March read one
    // hour further west is 23:00 on 4 March; the day text restores 5 March. The fallback drops the
    // time, so the field is a midnight either way.
    if (auto parsed = day ? ParseSessionDay(*day) : std::nullopt) SessionStartDate = *parsed;
    else if (SessionStartDate.Ticks != 0) SessionStartDate = SessionStartDate.Date();
}

} // namespace vantor::session
