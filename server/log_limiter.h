#pragma once
// The server's log: one line per event on stderr. Lines that a client or a failing database can
// cause in bulk are rate-limited per kind, and the next line that passes says how many were dropped.
#include <string>

namespace vantor::scores_server {

// One line on stderr, with the time; thread-safe.
void LogLine(const std::string& line);

enum class LogKind { Served, Refused, StorageFailure, Connection, Count };
inline constexpr int LogLinesPerSecond = 50; // per kind

// False when the line was dropped.
bool LogLimited(LogKind kind, const std::string& line);
// Takes one of this second's lines for the kind, so a line that would be dropped is never built;
// true means the caller writes it with LogTaken.
bool LogWanted(LogKind kind);
void LogTaken(LogKind kind, const std::string& line);

} // namespace vantor::scores_server
