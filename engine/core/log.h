#pragma once
// The engine's log: four levels (debug for bulk such as a file's whole text), one on/off switch, written to stderr and to a file in the data folder.
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Debug };

class Log {
public:
    static void Debug(const std::string& message);
    static void Info(const std::string& message);
    static void Warning(const std::string& message);
    static void Error(const std::string& message);
    static void Write(LogLevel level, const std::string& message);

    // At most `limit` bytes of a text for a log line (whole UTF-8 characters), with the full size
    // noted when it was cut: a file's content never floods the log.
    static std::string Preview(const std::string& text, size_t limit = 4096);

    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // Also writes every line to this file (appending). An empty path stops the file copy.
    // Returns false, and logs why, when the file cannot be opened.
    static bool SetFile(const std::string& path);
    // Lines go to stderr unless silenced (tests silence it to keep their output readable).
    static void SetEchoToStderr(bool echo);

    // Tests read what was logged: every line since the last ClearCaptured, with its level.
    struct Line { LogLevel level; std::string message; };
    static void SetCapture(bool capture);
    static const std::vector<Line>& Captured();
    static void ClearCaptured();
    // True when a captured line contains `text`.
    static bool CapturedContains(const std::string& text);
};

} // namespace engine
