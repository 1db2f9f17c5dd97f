#include "engine/core/browser.h"

#include <emscripten.h>

#include <string>

#include "engine/core/page_fonts.h"

namespace engine::browser {

namespace {
std::function<bool()> frameFunction;

void RunOneFrame(void*)
{
    if (!frameFunction()) emscripten_cancel_main_loop();
}

// Files the page fetches after its first download, written into the file system when they come.
// The page itself may have started the fetch earlier (the CJK font, for a Chinese, Japanese or
// Korean browser): one download either way.
enum class Fetch { NotAsked = -2, Failed = -1, Running = 0, Done = 1 };

void StartFetch(const char* name, const char* path)
{
    EM_ASM({
        var name = UTF8ToString($0);
        var path = UTF8ToString($1);
        var state = Module.vantorFetched || (Module.vantorFetched = {});
        if (name in state) return;
        state[name] = 0;
        vantorPage.fetchFile(name).then(function(bytes) {
            FS.writeFile(path, bytes);
            vantorPage.forgetFile(name);
            state[name] = 1;
        }).catch(function(error) {
            state[name] = -1;
            console.warn("vantor: " + name + " could not be fetched: " + error);
        });
    }, name, path);
}

Fetch FetchState(const char* name)
{
    return Fetch(EM_ASM_INT({
        var state = Module.vantorFetched || {};
        var name = UTF8ToString($0);
        return name in state ? state[name] : -2;
    }, name));
}

// A page font's place in the page's own file system.
std::string Packed(const char* pageName) { return std::string("/") + pageName; }

// Moves from NotAsked to Running once. Failed is final, so the download is not tried again until
// the page is reloaded.
Fetch cjkFetch = Fetch::NotAsked;
int fontsArrived = 0;

// Where the CJK font's fetch stands; its arrival is counted once, so texts are laid out again.
Fetch CjkFetch()
{
    if (cjkFetch == Fetch::Running) {
        cjkFetch = FetchState(PageFontCjk);
        if (cjkFetch == Fetch::Done) ++fontsArrived;
    }
    return cjkFetch;
}

// Only Chinese, Japanese and Korean players need it: fetched beside the page when asked for.
bool CjkFontReady()
{
    if (cjkFetch == Fetch::NotAsked) FetchCjkFont();
    return CjkFetch() == Fetch::Done;
}
} // namespace

bool RunMainLoop(std::function<bool()> frame)
{
    frameFunction = std::move(frame);
    // The display's own pace (requestAnimationFrame).
    emscripten_set_main_loop_arg(RunOneFrame, nullptr, 0, 0);
    return true;
}

void PersistDataFolder()
{
    // One copy at a time; saves made meanwhile are carried by one more copy after it.
    EM_ASM({
        var state = Module.vantorPersist || (Module.vantorPersist = {busy: false, again: false, done: 0});
        if (state.busy) { state.again = true; return; }
        function copy() {
            // Three calls during one copy set again just once, so a single further copy carries
            // all their changes.
            state.busy = true;
            // False selects the direction: from the in-memory files to IndexedDB.
            FS.syncfs(false, function(error) {
                state.busy = false;
                if (error) console.error("vantor: the saves could not be written to IndexedDB: " + error);
                if (state.again) { state.again = false; copy(); } else { state.done++; }
            });
        }
        copy();
    });
}

bool OpenUrl(const std::string& url)
{
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    return true;
}

std::string PackedFontFor(const std::u32string& chars, bool bold)
{
    bool symbols = false; // the typeface stops before the symbol blocks (a heart, say)
    for (char32_t c : chars) {
        if (c >= 0x2E80) {
            if (CjkFontReady()) return Packed(PageFontCjk);
            static bool said = false; // the boxes a player sees until it comes
            if (!said) emscripten_log(EM_LOG_WARN, "vantor: CJK text drawn before its font came");
            said = true;
            symbols = true;
            break;
        }
        if (c >= 0x2300) symbols = true;
    }
    // The few symbols come in DejaVu Sans's regular weight only: its bold would cost 0.7 MB more.
    if (symbols) return Packed(PageFontSymbols);
    return Packed(bold ? PageFontBold : PageFontRegular);
}

int FontsArrived()
{
    CjkFetch();
    return fontsArrived;
}

void FetchCjkFont()
{
    if (cjkFetch != Fetch::NotAsked) return;
    StartFetch(PageFontCjk, Packed(PageFontCjk).c_str());
    cjkFetch = Fetch::Running;
}

bool CjkFontPending() { return CjkFetch() == Fetch::Running; }

void FetchMusic() { StartFetch("music.zip", "/assets/music.zip"); }

bool MusicPending() { return FetchState("music.zip") == Fetch::Running; }

bool MusicArrived() { return FetchState("music.zip") == Fetch::Done; }

int AddressArgumentCount()
{
    return EM_ASM_INT({ return Module.addressArgumentCount || 0; });
}

void ShowPageNotice(const std::string& text)
{
    EM_ASM({ if (Module.showNotice) Module.showNotice(UTF8ToString($0)); }, text.c_str());
}

bool SetFullScreen(bool on)
{
    // The whole page, so the canvas keeps following it (and the visual viewport) when it grows.
    return EM_ASM_INT({
        var page = document.documentElement;
        var request = $0 ? (page.requestFullscreen || page.webkitRequestFullscreen)
                         : (document.exitFullscreen || document.webkitExitFullscreen);
        var target = $0 ? page : document;
        if (!request || ($0 ? !!document.fullscreenElement : !document.fullscreenElement)) return 1;
        // The switch and the screen mode may both ask in one frame: one request while it is answered.
        var asked = Module.vantorFullScreenAsked;
        if (asked === $0) return 1;
        Module.vantorFullScreenAsked = $0;
        try {
            var done = request.call(target);
            var settled = function() { Module.vantorFullScreenAsked = undefined; };
            if (done && done.then) done.then(settled, function(error) { settled(); console.warn("vantor: full screen refused: " + error); });
            else settled();
            return 1;
        } catch (error) {
            Module.vantorFullScreenAsked = undefined;
            console.warn("vantor: full screen refused: " + error);
            return 0;
        }
    }, on ? 1 : 0) != 0;
}

bool IsFullScreen() { return EM_ASM_INT({ return (document.fullscreenElement || document.webkitFullscreenElement) ? 1 : 0; }) != 0; }

} // namespace engine::browser
