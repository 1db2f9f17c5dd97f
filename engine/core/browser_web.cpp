#include "engine/core/browser.h"

#include <emscripten.h>

#include <sys/stat.h>

#include <string>

namespace engine::browser {

namespace {
std::function<bool()> frameFunction;

void RunOneFrame(void*)
{
    if (!frameFunction()) emscripten_cancel_main_loop();
}

bool Exists(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0;
}

constexpr const char* CjkFont = "/fonts/cjk.ttc";
enum class Fetch { NotAsked, Running, Done, Failed };
Fetch cjkFetch = Fetch::NotAsked;
int fontsArrived = 0;

// 17 MB that only Chinese, Japanese and Korean players need: fetched beside the page when asked for.
bool CjkFontReady()
{
    if (cjkFetch == Fetch::Done) return true;
    if (cjkFetch == Fetch::NotAsked) {
        cjkFetch = Fetch::Running;
        emscripten_async_wget("fonts/cjk.ttc", CjkFont,
                              [](const char*) { cjkFetch = Exists(CjkFont) ? Fetch::Done : Fetch::Failed; ++fontsArrived; },
                              [](const char*) {
                                  cjkFetch = Fetch::Failed;
                                  emscripten_log(EM_LOG_WARN, "vantor: the CJK font could not be fetched");
                              });
    }
    return false;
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
            state.busy = true;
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
            if (CjkFontReady()) return CjkFont;
            symbols = true;
            break;
        }
        if (c >= 0x2300) symbols = true;
    }
    if (symbols) return bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf";
    return bold ? "/fonts/Manrope-Bold.ttf" : "/fonts/Manrope-Regular.ttf";
}

int FontsArrived() { return fontsArrived; }

} // namespace engine::browser
