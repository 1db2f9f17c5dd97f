#include "engine/ui/font_library.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace engine {

namespace {
struct FontFile {
    std::string path;
    int index = 0;
    bool operator<(const FontFile& o) const { return path < o.path || (path == o.path && index < o.index); }
};

struct Library {
    bool ttfReady = false;
    bool ttfFailed = false;
    std::string overridePath;
    std::map<std::string, FontFile> byBlocks;            // key: the text's Unicode blocks + weight
    std::map<std::pair<FontFile, int>, TTF_Font*> open;  // (file, pixel size)
    std::set<std::string> reported;                      // failures already logged
    bool fontconfigReady = false;
    // The fonts stay open for the whole run; they close at exit, before SDL_ttf's FreeType goes, and
    // fontconfig (used by nothing else in the process) lets go of its configuration.
    ~Library()
    {
        for (auto& [key, font] : open) TTF_CloseFont(font);
        if (ttfReady) TTF_Quit();
        if (fontconfigReady) FcFini();
    }
};
Library& L()
{
    static Library l;
    return l;
}

void ReportOnce(const std::string& key, const std::string& line)
{
    if (L().reported.insert(key).second) Log::Error(line);
}

bool EnsureTtf()
{
    Library& l = L();
    if (l.ttfReady) return true;
    if (l.ttfFailed) return false;
    if (TTF_Init() != 0) {
        l.ttfFailed = true;
        ReportOnce("ttf", std::string("Label: SDL_ttf failed to start (") + TTF_GetError() + "); text is not drawn");
        return false;
    }
    l.ttfReady = true;
    return true;
}

FontFile Lookup(const std::u32string& chars, bool bold)
{
    FontFile out;
    if (!FcInit()) return out;
    L().fontconfigReady = true;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcCharSet* need = FcCharSetCreate();
    for (char32_t c : chars)
        if (c > 0x20) FcCharSetAddChar(need, FcChar32(c));
    FcPatternAddCharSet(pat, FC_CHARSET, need);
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
            auto ext = path.substr(path.find_last_of('.') + 1);
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (ext != "ttf" && ext != "otf" && ext != "ttc") continue; // SDL_ttf reads outline fonts only
            FcChar32 missing = 0;
            if (FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) == FcResultMatch && cs)
                missing = FcCharSetSubtractCount(need, cs);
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

std::string BlocksKey(const std::u32string& chars, bool bold)
{
    std::set<uint32_t> blocks;
    for (char32_t c : chars)
        if (c > 0x20) blocks.insert(uint32_t(c) >> 7);
    std::string key = bold ? "b:" : "r:";
    for (uint32_t b : blocks) key += std::to_string(b) + ",";
    return key;
}

FontFile FileFor(const std::string& utf8, bool bold)
{
    Library& l = L();
    if (!l.overridePath.empty()) return {l.overridePath, 0};
    std::u32string chars = DecodeUtf8(utf8);
    std::string key = BlocksKey(chars, bold);
    auto it = l.byBlocks.find(key);
    if (it != l.byBlocks.end()) return it->second;
    // Cover the whole blocks the text touches, so later texts in the same script reuse the answer.
    std::u32string probe = chars;
    FontFile f = Lookup(probe, bold);
    l.byBlocks[key] = f;
    return f;
}
} // namespace

TTF_Font* FontLibrary::FontFor(const std::string& utf8, int pixelSize, bool bold)
{
    if (!EnsureTtf()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1024);
    FontFile file = FileFor(utf8, bold);
    if (file.path.empty()) {
        ReportOnce("nofont", "Label: no font found for interface text (install fonts-dejavu-core); text is not drawn");
        return nullptr;
    }
    Library& l = L();
    auto key = std::make_pair(file, pixelSize);
    auto it = l.open.find(key);
    if (it != l.open.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), pixelSize, file.index);
    if (!font) {
        ReportOnce("open:" + file.path, "Label: cannot open font \"" + file.path + "\" (" + TTF_GetError() +
                                             "); text is not drawn");
        return nullptr;
    }
    l.open[key] = font;
    return font;
}

std::string FontLibrary::FontPathFor(const std::string& utf8, bool bold) { return FileFor(utf8, bold).path; }

void FontLibrary::SetOverride(const std::string& path)
{
    L().overridePath = path;
}

void FontLibrary::CloseAll()
{
    Library& l = L();
    for (auto& [k, f] : l.open) TTF_CloseFont(f);
    l.open.clear();
    FcFini(); // fontconfig's own tables; a later lookup initialises it again
}




} // namespace engine
