#pragma once
// The desktop's platform services: data and streaming-assets folders, web addresses, language, quitting.
#include <functional>
#include <string>

namespace engine {

class Platform {
public:
    // The folder for saves and settings; created (0700) on first use. SDL's per-user folder for the
    // application's company and product names unless overridden. A folder that cannot be written is
    // kept all the same (logged once): it is read, and saves keep trying it. Empty (logged) when there
    // is no home folder to put it in, or when what is there is a link or not the user's: the game then
    // reads and saves nothing.
    static const std::string& PersistentDataPath();
    static bool HasPersistentDataPath();
    // The names the default data folder is made from (the game sets its own before the first save).
    static void SetApplicationName(const std::string& company, const std::string& product);
    // False when the data folder could not be written on first use.
    static bool PersistentDataPathWritable();
    // An advisory lock on a file in the data folder for the rest of the run. HeldElsewhere when another
    // game holds it; Failed (with `why`) when it cannot be taken at all in a folder this run writes.
    enum class LockResult { Locked, HeldElsewhere, Failed };
    static LockResult LockPersistentDataPath(std::string& why);
    static constexpr const char* LockFileName = "vantor.lock";
    // Overrides the data folder (created now). An empty path goes back to the default.
    static void SetPersistentDataPath(const std::string& dir);

    // "StreamingAssets" beside the executable unless overridden.
    static const std::string& StreamingAssetsPath();
    static void SetStreamingAssetsPath(const std::string& dir);

    // Joins two path parts with one separator.
    static std::string Combine(const std::string& a, const std::string& b);

    // Opens an http, https or mailto address in the user's browser; false (logged) for anything else
    // or when the browser cannot be started.
    static bool OpenURL(const std::string& url);
    static bool IsOpenableUrl(const std::string& url);
    // Tests replace the browser launch; an empty function restores xdg-open.
    static void SetUrlLauncher(std::function<bool(const std::string&)> launcher);

    // The user's preferred locale: the language code, then script and region when known ("en",
    // "zh_TW", "zh_Hant_HK", "pt_BR"), without encoding or modifier; "en" when unknown.
    static std::string SystemLocale();

    // Asks the game loop to stop after the current frame.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuitRequest();

    // Forgets overrides and cached folders (tests start from nothing).
    static void Reset();
};

} // namespace engine
