#include "engine/core/log.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>

#include "engine/core/file_io.h"

namespace engine {
namespace {
struct LogState {
    bool enabled = true;
    bool echo = true;
    bool capture = false;
    int file = -1; // appended with O_NOFOLLOW: a planted link is refused, not written through
    std::vector<Log::Line> captured;
    std::mutex writing; // file work on the background writer logs too
};
LogState& State()
{
    static LogState state;
    return state;
}
const char* Prefix(LogLevel level)
{
    switch (level) {
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
    case LogLevel::Debug: return "[debug] ";
    default: return "[info] ";
    }
}
} // namespace

void Log::Debug(const std::string& message) { Write(LogLevel::Debug, message); }
void Log::Info(const std::string& message) { Write(LogLevel::Info, message); }
void Log::Warning(const std::string& message) { Write(LogLevel::Warning, message); }
void Log::Error(const std::string& message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, const std::string& message)
{
    LogState& s = State();
    if (!s.enabled) return;
    std::lock_guard lock(s.writing);
    if (s.capture) s.captured.push_back({level, message});
    if (s.echo) std::cerr << Prefix(level) << message << '\n';
    if (s.file >= 0) {
        // One write per line: the line is on its way to the disk even if the process is killed next.
        const std::string line = Prefix(level) + message + '\n';
        [[maybe_unused]] const ssize_t written = ::write(s.file, line.data(), line.size()); // a full disk loses log lines only
    }
}

std::string Log::Preview(const std::string& text, size_t limit)
{
    if (text.size() <= limit) return text;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the
    // character's first byte. With limit 2, "aéb" (4 bytes) would be cut inside the é; the cut
    // moves to 1 and leaves "a".
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut; // not inside a character
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes in all)";
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::IsEnabled() { return State().enabled; }

bool Log::SetFile(const std::string& path)
{
    LogState& s = State();
    if (s.file >= 0) ::close(s.file);
    // Reset before the early return, so an empty path turns file logging off and no closed
    // descriptor is written to.
    s.file = -1;
    if (path.empty()) return true;
    s.file = files::OpenForAppend(path);
    if (s.file < 0) {
        // The descriptor is negative here, so this warning goes to the other outputs only.
        Warning("Log: cannot open log file " + path + "; logging to stderr only");
        return false;
    }
    return true;
}

void Log::SetEchoToStderr(bool echo) { State().echo = echo; }
// Turning capture off keeps the lines collected so far; ClearCaptured removes them.
void Log::SetCapture(bool capture) { State().capture = capture; }
// Refers to the live list: a newly captured line or ClearCaptured can invalidate references to its
// elements.
const std::vector<Log::Line>& Log::Captured() { return State().captured; }
void Log::ClearCaptured() { State().captured.clear(); }

bool Log::CapturedContains(const std::string& text)
{
    // Searches the bare messages, without the level prefix, and is case-sensitive.
    for (const Line& l : State().captured)
        if (l.message.find(text) != std::string::npos) return true;
    return false;
}

} // namespace engine
