#pragma once
// A level's board through the board cache, as every screen that shows one loads it.
#include "engine/routine/routine.h"

namespace vantor::data {
struct Level;
}

namespace vantor::menu {

// Builds the level's board into the cache unless it is there already: with the level's forced palette
// and, when asked, the player's saved arrangement. Wait on it.
engine::Routine LoadLevelBoard(const data::Level* level, bool withSavedState);

} // namespace vantor::menu
