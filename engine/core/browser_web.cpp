#include "engine/core/browser.h"

#include <emscripten.h>

#include <sys/stat.h>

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
    // Chinese, Japanese and Korean text needs the CJK font; the page fetches it when such a language
    // is chosen, and until it is there the Latin font draws what it can.
    for (char32_t c : chars)
        if (c >= 0x2E80 && Exists("/fonts/cjk.ttc")) return "/fonts/cjk.ttc";
    return bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf";
}

} // namespace engine::browser
