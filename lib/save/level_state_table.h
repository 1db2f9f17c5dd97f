#pragma once
// The table of boards in progress, keyed by level id, as stored in the file "states".
#include <string>

#include "engine/core/ordered_map.h"
#include "lib/game/level_state.h"
#include "lib/save/record_io.h"

namespace spectrel::save {

using LevelStateTable = engine::OrderedMap<std::string, session::LevelState>;

// Throws SaveFormatError when the tree does not fit the record.
session::LevelState LevelStateFromTree(const Json& tree);

std::string LevelStateTableToBytes(const LevelStateTable& table, Encoding encoding, bool indented = false);
LevelStateTable LevelStateTableFromTree(const Json& tree);

} // namespace spectrel::save
