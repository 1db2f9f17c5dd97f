#pragma once
// Finds and opens fonts for interface text: fontconfig picks a font that covers the text's
// characters (so CJK text gets a CJK font), SDL_ttf opens it at a pixel size. Fonts are cached.
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontLibrary {
public:
    // A font covering every character of the UTF-8 text at this pixel size, or nullptr (logged once)
    // when no font can be opened.
    static TTF_Font* FontFor(const std::string& utf8, int pixelSize, bool bold);
    // Fixed font file for every text (tests); empty goes back to fontconfig.
    static void SetOverride(const std::string& path);
    // The typeface texts use where it covers their characters (the system's sans-serif elsewhere).
    static void SetPreferredFamily(const std::string& family);
    // Path of the font fontconfig picks for the text (empty when none).
    static std::string FontPathFor(const std::string& utf8, bool bold);
    static void CloseAll();
    // Changes when the fonts on offer change (a browser's fetched font arrived): labels lay out again.
    static int Generation();
};

} // namespace engine
