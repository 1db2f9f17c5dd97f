#include "lib/save/level_state_table.h"

namespace spectrel::save {

Json LevelStateToTree(const session::LevelState& state, Encoding encoding)
{
    Json tree;
    RecordWriter writer(tree, encoding);
    Json& tiles = writer.Raw("TileStates") = Json::object();
    for (const auto& [type, places] : state.TileStates) {
        Json& list = tiles[type] = Json::array();
        for (int32_t place : places) list.push_back(place);
    }
    writer.Int("Moves", state.Moves);
    writer.Float("TimeRemaining", state.TimeRemaining);
    return tree;
}

session::LevelState LevelStateFromTree(const Json& tree)
{
    session::LevelState state;
    RecordReader reader(tree);
    if (auto tiles = reader.Object("TileStates")) {
        const Json& object = tree.at("TileStates");
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it->is_null()) {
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

Json LevelStateTableToTree(const LevelStateTable& table, Encoding encoding)
{
    Json tree = Json::object();
    for (const auto& [levelId, state] : table) tree[levelId] = LevelStateToTree(state, encoding);
    return tree;
}

LevelStateTable LevelStateTableFromTree(const Json& tree)
{
    if (!tree.is_object()) throw SaveFormatError("the level states are not an object");
    LevelStateTable table;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (it->is_null()) continue; // a null entry is no saved state
        table[it.key()] = LevelStateFromTree(*it);
    }
    return table;
}

} // namespace spectrel::save
