/*
 * Converts boards in progress between the level state table and its stored form. Writing works in
 * any encoding the record writer is given, while reading starts from a tree that is already
 * decoded. A value of the wrong shape throws SaveFormatError and abandons the whole table, whereas
 * a null is accepted as an empty value.
 */
#include "lib/save/level_state_table.h"

#include <nlohmann/json.hpp>

namespace spectrel::save {

namespace {
// Writes members only; the caller must have opened the level's object and must close it
// afterwards.
void WriteLevelState(RecordWriter& writer, const session::LevelState& state)
{
    writer.BeginObject("TileStates");
    for (const auto& [type, places] : state.TileStates) {
        writer.BeginArray(type);
        // Array elements have no name, hence the empty first argument.
        for (int32_t place : places) writer.Int({}, place);
        writer.End();
    }
    writer.End();
    writer.Int("Moves", state.Moves);
    writer.Float("TimeRemaining", state.TimeRemaining);
}
} // namespace

session::LevelState LevelStateFromTree(const Json& tree)
{
    session::LevelState state;
    RecordReader reader(tree);
    if (auto tiles = reader.Object("TileStates")) {
        const Json& object = tree.at("TileStates");
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it->is_null()) {
                // Indexing alone creates the entry, so the tile type survives with no places:
                // {"a": null, "b": [3, 5]} gives "a" an empty list and "b" the places 3 and 5.
                state.TileStates[it.key()];
                continue;
            }
            if (!it->is_array()) throw SaveFormatError("member \"TileStates\" holds a value that is not an array");
            auto& places = state.TileStates[it.key()];
            for (const auto& place : *it) places.push_back(ReadInt32(place, "TileStates"));
        }
    }
    reader.Int("Moves", state.Moves);
    reader.Float("TimeRemaining", state.TimeRemaining);
    return state;
}

std::string LevelStateTableToBytes(const LevelStateTable& table, Encoding encoding, bool indented)
{
    RecordWriter writer(encoding, indented);
    for (const auto& [levelId, state] : table) {
        writer.BeginObject(levelId);
        WriteLevelState(writer, state);
        writer.End();
    }
    return writer.Finish();
}

LevelStateTable LevelStateTableFromTree(const Json& tree)
{
    if (!tree.is_object()) throw SaveFormatError("the level states are not an object");
    LevelStateTable table;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (it->is_null()) continue; // a null entry is no saved state
        table.AppendUnique(it.key(), LevelStateFromTree(*it)); // a document's members are unique
    }
    return table;
}

} // namespace spectrel::save
