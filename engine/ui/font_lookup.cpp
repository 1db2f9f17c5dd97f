/*
 * Asks fontconfig for fonts in preference order and keeps the outline font file that lacks the
 * fewest of the text's characters. The path is copied out before fontconfig's set is destroyed, so
 * the result outlives it. A flag set by the lookup tells the release whether there is anything to
 * shut down.
 */
#include "engine/ui/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace engine {

namespace {
bool fontconfigReady = false;
}

FontFile LookupFont(const std::u32string& chars, bool bold, const std::string& family)
{
    FontFile out;
    if (!FcInit()) return out;
    fontconfigReady = true;
    FcPattern* pat = FcPatternCreate();
    // The preferred family first; fonts that cover what it lacks (CJK) follow from sans-serif.
    if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcCharSet* need = FcCharSetCreate();
    // Spaces and control characters need no glyph, so they never count as missing.
    for (char32_t c : chars)
        if (c > 0x20) FcCharSetAddChar(need, FcChar32(c));
    FcPatternAddCharSet(pat, FC_CHARSET, need);
    // Both substitutions must precede the sort, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pat, FcTrue, nullptr, &result);
    if (set) {
        // The first font in preference order that covers every character; else the best match.
        FcChar32 bestMissing = ~0u;
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* f = set->fonts[i];
            FcChar8* file = nullptr;
            FcCharSet* cs = nullptr;
            if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            std::string path(reinterpret_cast<const char*>(file));
            // Without a dot, npos + 1 wraps to 0, so the whole path is compared and rejected.
            auto ext = path.substr(path.find_last_of('.') + 1);
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (ext != "ttf" && ext != "otf" && ext != "ttc") continue; // SDL_ttf reads outline fonts only
            FcChar32 missing = 0;
            if (FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) == FcResultMatch && cs)
                missing = FcCharSetSubtractCount(need, cs);
            // Strictly less, so ties keep the earlier, preferred font: with 3, 1, 1 missing, the
            // second wins.
            if (missing < bestMissing) {
                bestMissing = missing;
                out.path = path;
                int index = 0;
                FcPatternGetInteger(f, FC_INDEX, 0, &index);
                out.index = index;
                if (missing == 0) break;
            }
        }
        FcFontSetDestroy(set);
    }
    FcCharSetDestroy(need);
    FcPatternDestroy(pat);
    return out;
}

void ReleaseFontLookup()
{
    // Clearing the flag makes a repeated release do nothing until another lookup.
    if (fontconfigReady) FcFini();
    fontconfigReady = false;
}

} // namespace engine
