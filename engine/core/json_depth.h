#pragma once
// How deeply a JSON text nests, found without parsing it: readers refuse hostile nesting before a
// recursive parser, printer or destructor could run out of stack on it.
#include <string_view>

namespace engine {

// Far deeper than anything the game writes or reads.
inline constexpr int MaxJsonDepth = 64;

// The deepest nesting of arrays and objects in `text` (brackets inside strings do not count); it
// stops counting once past `limit`. Malformed text gets a number all the same; the parser refuses it.
int JsonNestingDepth(std::string_view text, int limit = MaxJsonDepth);

} // namespace engine
