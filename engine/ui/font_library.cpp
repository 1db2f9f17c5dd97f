#include "engine/ui/font_library.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/core/browser.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/ui/font_lookup.h"

namespace engine {

namespace {
struct Library {
    bool ttfReady = false;
    bool ttfFailed = false;
    std::string overridePath;
    std::string family;
    std::map<std::string, FontFile> byBlocks;            // key: the text's Unicode blocks + weight
    std::map<std::pair<FontFile, int>, TTF_Font*> open;  // (file, pixel size)
    std::set<std::string> reported;                      // failures already logged
    int generation = 0;                                  // browser::FontsArrived() when byBlocks was filled
    // The fonts stay open for the whole run; they close at exit, before SDL_ttf's FreeType goes, and
    // fontconfig (used by nothing else in the process) lets go of its configuration.
    ~Library()
    {
        for (auto& [key, font] : open) TTF_CloseFont(font);
        if (ttfReady) TTF_Quit();
        ReleaseFontLookup();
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
    // A font that arrived since may cover texts an earlier answer did not.
    if (l.generation != browser::FontsArrived()) {
        l.generation = browser::FontsArrived();
        l.byBlocks.clear();
    }
    std::u32string chars = DecodeUtf8(utf8);
    std::string key = BlocksKey(chars, bold);
    auto it = l.byBlocks.find(key);
    if (it != l.byBlocks.end()) return it->second;
    // Cover the whole blocks the text touches, so later texts in the same script reuse the answer.
    std::u32string probe = chars;
    FontFile f = LookupFont(probe, bold, l.family);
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

int FontLibrary::Generation() { return browser::FontsArrived(); }

std::string FontLibrary::FontPathFor(const std::string& utf8, bool bold) { return FileFor(utf8, bold).path; }

void FontLibrary::SetOverride(const std::string& path)
{
    L().overridePath = path;
}

void FontLibrary::SetPreferredFamily(const std::string& family)
{
    L().family = family;
    L().byBlocks.clear();
}

void FontLibrary::CloseAll()
{
    Library& l = L();
    for (auto& [k, f] : l.open) TTF_CloseFont(f);
    l.open.clear();
    ReleaseFontLookup(); // fontconfig's own tables; a later lookup initialises it again
}




} // namespace engine
