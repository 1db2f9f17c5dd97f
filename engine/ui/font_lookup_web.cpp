#include "engine/ui/font_lookup.h"

#include "engine/core/browser.h"

namespace engine {

// The page packs its own typeface; the family is the desktop's choice of the same.
FontFile LookupFont(const std::u32string& chars, bool bold, const std::string&)
{
    return {browser::PackedFontFor(chars, bold), 0};
}

void ReleaseFontLookup() {}

} // namespace engine
