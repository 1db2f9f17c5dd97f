#pragma once
// Which font file draws a text: fontconfig's choice on the desktop (font_lookup.cpp), the fonts packed
// with the page in a browser (font_lookup_web.cpp).
#include <string>

namespace engine {

struct FontFile {
    std::string path;
    int index = 0;
    bool operator<(const FontFile& o) const { return path < o.path || (path == o.path && index < o.index); }
};

// The font covering every character of the text (else the one missing fewest); an empty path when none.
// Fonts of `family` come first when they cover the text; an empty family means the system's sans-serif.
FontFile LookupFont(const std::u32string& chars, bool bold, const std::string& family);
// Lets go of the lookup's own tables; a later lookup sets them up again.
void ReleaseFontLookup();

} // namespace engine
