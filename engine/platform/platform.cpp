#include "engine/platform/platform.h"

#include <SDL.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/app/game_loop.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/browser.h"

// The POSIX environment block, handed to xdg-open so that it inherits this process's variables.
extern char** environ;

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string companyName = "DefaultCompany";
std::string productName = "Game";
std::string overrideDataPath;
std::string resolvedDataPath;
bool dataPathResolved = false;
bool dataPathWritable = true;
// The open descriptor that carries the folder lock, or -1 without one. It must stay open, because
// closing it releases the lock.
int dataFolderLock = -1;
std::string overrideStreamingPath;
std::string resolvedStreamingPath;
std::function<bool(const std::string&)> urlLauncher;
bool quitRequested = false;
std::vector<pid_t> browserProcesses;

// "/data//" becomes "/data", while "/" stays, since the loop stops at one character.
std::string StripTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Creates the folder (0700: no one else may read the saves or take the lock), tightens one of ours
// made more open by an older version, and proves a file can be written in it (through the same safe
// writes as the saves).
bool MakeWritableFolder(const std::string& dir, std::string& why)
{
    std::error_code ec;
    fs::create_directories(fs::path(dir).parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) { why = std::strerror(errno); return false; }
    struct stat info {};
    if (::lstat(dir.c_str(), &info) == 0 && (info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        Log::Warning("Platform: cannot make the data folder \"" + dir + "\" private: " + std::strerror(errno));
    return files::CanCreateFilesIn(dir, why);
}

// Empty when neither a home folder nor XDG_DATA_HOME says where the player's data goes: there is no
// shared place to fall back to.
std::string DefaultDataPath()
{
    char* pref = SDL_GetPrefPath(companyName.c_str(), productName.c_str());
    if (!pref) return {};
    std::string path = StripTrailingSlash(pref);
    SDL_free(pref);
    return path;
}

// Collects launched processes that have ended, without blocking, so they do not pile up as
// zombies. It runs at the next launch, so the latest one may linger until then.
void ReapBrowsers()
{
    // waitpid gives 0 while the child still runs, its pid once it has ended and -1 on error; the
    // last two both drop the entry.
    auto finished = [](pid_t pid) { int status = 0; return waitpid(pid, &status, WNOHANG) != 0; };
    browserProcesses.erase(std::remove_if(browserProcesses.begin(), browserProcesses.end(), finished),
                           browserProcesses.end());
}

// Runs xdg-open with the address as its single argument; no shell sees the address.
bool LaunchBrowser(const std::string& url)
{
    ReapBrowsers();
    std::string program = "xdg-open";
    // The array must end in a null pointer. The const_cast only satisfies the signature; the
    // address is not modified.
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, which is why the message uses result and not
    // errno.
    int result = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0) {
        Log::Warning("Platform.OpenURL: cannot start xdg-open: " + std::string(std::strerror(result)));
        return false;
    }
    browserProcesses.push_back(pid);
    // Says only that xdg-open was started; its exit status is not looked at.
    return true;
}

// "zh_TW.UTF-8" -> "zh_TW", "zh-Hant-HK" -> "zh_Hant_HK": the language in lower case, then the script
// and region as given (they tell Traditional from Simplified Chinese); encoding and modifier go.
// Empty for C, POSIX and anything that is no locale.
std::string LocaleFromName(const std::string& name)
{
    auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    size_t i = 0;
    std::string locale;
    for (; i < name.size() && alpha(name[i]); ++i) locale += char(std::tolower(static_cast<unsigned char>(name[i])));
    // A language code has two or three letters, so "C" (one letter) ends here as no locale.
    if (locale.size() < 2 || locale.size() > 3 || locale == "posix") return "";
    // A separator counts only when a letter or digit follows: "sr_RS@latin" gives "sr_RS" because
    // "@" ends the loop, and "en_" gives "en".
    while (i + 1 < name.size() && (name[i] == '_' || name[i] == '-') && alnum(name[i + 1])) {
        const size_t start = ++i;
        while (i < name.size() && alnum(name[i])) ++i;
        locale += '_' + name.substr(start, i - start);
    }
    return locale;
}

} // namespace

const std::string& Platform::PersistentDataPath()
{
    if (dataPathResolved) return resolvedDataPath;
    dataPathResolved = true;
    resolvedDataPath.clear();
    dataPathWritable = false;
    std::string wanted = overrideDataPath.empty() ? DefaultDataPath() : overrideDataPath;
    if (wanted.empty()) {
        Log::Error("Platform: no data folder (HOME and XDG_DATA_HOME are unset, and no --data-dir): nothing will be saved");
        return resolvedDataPath;
    }
    // Something already there that is a link, not a folder, or another user's is never used: it
    // could hand us someone else's save or take our writes.
    std::string why;
    struct stat info {};
    if (::lstat(wanted.c_str(), &info) == 0 && !files::IsOwnFolder(wanted, why)) {
        Log::Error("Platform: data folder \"" + wanted + "\" is refused (" + why + "): nothing will be read from it or saved");
        return resolvedDataPath;
    }
    // Never a shared folder instead: the player's progress stays readable where it is, and every
    // later save tries this folder again.
    dataPathWritable = MakeWritableFolder(wanted, why);
    if (!dataPathWritable)
        Log::Error("Platform: data folder \"" + wanted + "\" is not writable (" + why + "); reading it, saves will fail");
    resolvedDataPath = wanted;
    return resolvedDataPath;
}

bool Platform::HasPersistentDataPath() { return !PersistentDataPath().empty(); }

void Platform::SetApplicationName(const std::string& company, const std::string& product)
{
    companyName = company;
    productName = product;
    dataPathResolved = false;
}

bool Platform::PersistentDataPathWritable()
{
    // Called for its side effect of setting dataPathWritable.
    PersistentDataPath();
    return dataPathWritable;
}

Platform::LockResult Platform::LockPersistentDataPath(std::string& why)
{
    if (dataFolderLock >= 0) return LockResult::Locked;
    const std::string& dir = PersistentDataPath();
    if (dir.empty()) return LockResult::Locked; // nothing is saved, so nothing to share
    // A file of our own inside the private folder: no other user can open it, let alone hold it.
    const std::string path = Combine(dir, LockFileName);
    const int fd = files::OpenOwnFile(path, O_RDWR | O_CREAT, why);
    if (fd < 0) {
        // A folder this run cannot write is only read: two readers cannot hurt each other.
        if (!dataPathWritable) return LockResult::Locked;
        why = "cannot open the lock " + path + ": " + why;
        return LockResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return LockResult::HeldElsewhere;
        why = "cannot lock " + path + ": " + std::strerror(error);
        return LockResult::Failed;
    }
    dataFolderLock = fd;
    return LockResult::Locked;
}

void Platform::SetPersistentDataPath(const std::string& dir)
{
    overrideDataPath = dir.empty() ? "" : StripTrailingSlash(dir);
    dataPathResolved = false;
    PersistentDataPath();
}

const std::string& Platform::StreamingAssetsPath()
{
    if (!overrideStreamingPath.empty()) return overrideStreamingPath;
    if (resolvedStreamingPath.empty()) {
        char* base = SDL_GetBasePath();
        // Without a base path from SDL, the assets are looked for under the working directory.
        std::string dir = base ? StripTrailingSlash(base) : ".";
        if (base) SDL_free(base);
        resolvedStreamingPath = dir + "/StreamingAssets";
    }
    return resolvedStreamingPath;
}

void Platform::SetStreamingAssetsPath(const std::string& dir)
{
    overrideStreamingPath = dir.empty() ? "" : StripTrailingSlash(dir);
}

std::string Platform::Combine(const std::string& a, const std::string& b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    // "a/" and "/b" lose one slash and give "a/b"; "a" and "b" gain one. Empty parts were returned
    // above, so back() and front() have a character to read.
    if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
    return b.front() == '/' ? a + b : a + "/" + b;
}

bool Platform::IsOpenableUrl(const std::string& url)
{
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false; // no blanks or control bytes
    std::string lower;
    for (char c : url.substr(0, 8)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    auto startsWith = [&](const char* scheme, size_t minRest) {
        size_t n = std::strlen(scheme);
        return lower.compare(0, n, scheme) == 0 && url.size() >= n + minRest;
    };
    return startsWith("https://", 1) || startsWith("http://", 1) || startsWith("mailto:", 1);
}

bool Platform::OpenURL(const std::string& url)
{
    if (!IsOpenableUrl(url)) {
        Log::Warning("Platform.OpenURL: refusing \"" + url + "\" (only http, https and mailto addresses open)");
        return false;
    }
    if (urlLauncher) return urlLauncher(url);
    return browser::InBrowser ? browser::OpenUrl(url) : LaunchBrowser(url);
}

void Platform::SetUrlLauncher(std::function<bool(const std::string&)> launcher)
{
    urlLauncher = std::move(launcher);
}

std::string Platform::SystemLocale()
{
    // SDL lists locales in order of preference and ends with an entry whose language is null. The
    // first usable one wins.
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string locale;
        for (SDL_Locale* l = locales; l->language && locale.empty(); ++l)
            locale = LocaleFromName(l->country ? std::string(l->language) + "_" + l->country : l->language);
        SDL_free(locales);
        if (!locale.empty()) return locale;
    }
    // The POSIX precedence: LC_ALL overrides LC_MESSAGES, and LANG is the default. An unusable
    // value such as "C" moves on to the next variable.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) {
            std::string locale = LocaleFromName(value);
            if (!locale.empty()) return locale;
        }
    }
    return "en";
}

void Platform::Quit()
{
    // Recorded even when no loop is running, so QuitRequested still reports it.
    quitRequested = true;
    if (GameLoop* loop = GameLoop::Current()) loop->RequestQuit();
}

bool Platform::QuitRequested()
{
    return quitRequested;
}

void Platform::ClearQuitRequest()
{
    quitRequested = false;
}

void Platform::Reset()
{
    overrideDataPath.clear();
    resolvedDataPath.clear();
    dataPathResolved = false;
    dataPathWritable = true;
    if (dataFolderLock >= 0) ::close(dataFolderLock);
    dataFolderLock = -1;
    overrideStreamingPath.clear();
    resolvedStreamingPath.clear();
    urlLauncher = nullptr;
    quitRequested = false;
}

} // namespace engine
