/*
 * Takes the font path from the browser layer; there is nothing to release.
 */
#include "engine/ui/font_lookup.h"

#include "engine/core/browser.h"

namespace engine {

FontFile LookupFont(const std::u32string& chars, bool bold) { return {browser::PackedFontFor(chars, bold), 0}; }

void ReleaseFontLookup() {}

} // namespace engine
