/*
 * Ties the engine's command-line switches to the fields of one Options object. The size and the
 * seed have their own callbacks, which return an error text, or nullopt once the value is stored.
 * Callbacks and pointers refer to the caller's object, so it must outlive the parsing.
 */
#include "engine/driver/options.h"

#include <cerrno>
#include <cstdlib>

namespace engine {

bool ParseSize(const std::string& text, int& width, int& height)
{
    size_t x = text.find_first_of("xX");
    // Refuses a missing separator, "x960" and "540x". The split is at the first x, so "540x960x2"
    // leaves "960x2" as the height, which fails the digit check below.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto part = [](const std::string& s, int& out) {
        // Five digits at most keep atoi inside int: 99999 is the largest value it can see.
        if (s.empty() || s.size() > 5) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        int v = std::atoi(s.c_str());
        if (v < 1 || v > 16384) return false;
        out = v;
        return true;
    };
    int w = 0, h = 0;
    if (!part(text.substr(0, x), w) || !part(text.substr(x + 1), h)) return false;
    // Written after both halves have passed, so a bad text leaves the caller's size as it was.
    width = w;
    height = h;
    return true;
}

void AddEngineOptions(CommandLine& cl, Options& o)
{
    cl.AddFlag("--help", "show this list and exit", &o.Help);
    cl.AddFlag("--headless", "run without a window: off-screen drawing, no sound device, fixed time step", &o.Headless);
    cl.Add("--size", "WxH", "window or off-screen size in pixels (default 540x960; a window: the size it last had)",
           [&o](const std::string& v) -> std::optional<std::string> {
               if (!ParseSize(v, o.Width, o.Height)) return "needs WIDTHxHEIGHT, for example 540x960";
               o.SizeGiven = true;
               return std::nullopt;
           });
    cl.AddFloat("--fixed-dt", "S", "every frame lasts S seconds (default 1/60 headless, real time in a window)",
                &o.FixedDt, 0.0001f, 10.0f);
    cl.AddInt("--frames", "N", "exit after N frames", &o.Frames, 0, 100000000);
    cl.AddString("--screenshot", "PATH", "write a PNG of the last frame to PATH", &o.Screenshot);
    cl.AddString("--audio-out", "FILE.wav", "write what the run plays (44.1 kHz stereo, in step with its clock) to FILE.wav", &o.AudioOut);
    cl.AddString("--data-dir", "DIR", "keep saves and settings in DIR instead of the user's data folder", &o.DataDir);
    cl.AddString("--assets", "DIR", "read the content archives from DIR instead of StreamingAssets beside the executable",
                 &o.AssetsDir);
    cl.AddString("--script", "FILE", "play the driver commands in FILE (frames, wait, tap, drag, pinch, key, "
                                     "screenshot, quit); - reads them from standard input as they arrive", &o.Script);
    cl.AddString("--frame-stats", "FILE", "write every frame's update and draw-submission time in ms to FILE (CSV)",
                 &o.FrameStats);
    cl.Add("--seed", "N", "seed the global random generator with N",
           [&o](const std::string& v) -> std::optional<std::string> {
               // strtoull reports overflow through errno and does not clear it on success, so an
               // older error would refuse a good seed.
               errno = 0;
               char* end = nullptr;
               unsigned long long n = std::strtoull(v.c_str(), &end, 10);
               // strtoull accepts a minus sign and wraps the result, hence the test of the first
               // character.
               if (v.empty() || v[0] == '-' || *end != '\0' || errno != 0 || n > 0xFFFFFFFFull)
                   return "needs a whole number from 0 to 4294967295";
               o.Seed = uint32_t(n);
               return std::nullopt;
           });
}

} // namespace engine
