#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace engine {
namespace {
struct LogState {
    bool enabled = true;
    bool echo = true;
    bool capture = false;
    std::ofstream file;
    std::vector<Log::Line> captured;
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
    default: return "[info] ";
    }
}
} // namespace

void Log::Info(const std::string& message) { Write(LogLevel::Info, message); }
void Log::Warning(const std::string& message) { Write(LogLevel::Warning, message); }
void Log::Error(const std::string& message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, const std::string& message)
{
    LogState& s = State();
    if (!s.enabled) return;
    if (s.capture) s.captured.push_back({level, message});
    if (s.echo) std::cerr << Prefix(level) << message << '\n';
    if (s.file.is_open()) {
        s.file << Prefix(level) << message << '\n';
        s.file.flush();
    }
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::IsEnabled() { return State().enabled; }

bool Log::SetFile(const std::string& path)
{
    LogState& s = State();
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    if (!s.file.is_open()) {
        Warning("Log: cannot open log file " + path + "; logging to stderr only");
        return false;
    }
    return true;
}

void Log::SetEchoToStderr(bool echo) { State().echo = echo; }
void Log::SetCapture(bool capture) { State().capture = capture; }
const std::vector<Log::Line>& Log::Captured() { return State().captured; }
void Log::ClearCaptured() { State().captured.clear(); }

bool Log::CapturedContains(const std::string& text)
{
    for (const Line& l : State().captured)
        if (l.message.find(text) != std::string::npos) return true;
    return false;
}

} // namespace engine
