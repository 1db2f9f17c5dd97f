#pragma once
// Plays the game the way a person would: advances the loop frame by frame and injects taps, drags,
// pinches and keys through the input layer (the same path as real events). The same commands run
// from a plain-text script, one a line; later layers register more with RegisterCommand.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameLoop;

class Driver {
public:
    // What a command's arguments must be; checked for the whole script before anything runs.
    // Seconds: a number from 0 to MaxSeconds. Count: a whole number up to MaxFrames.
    enum class Arg { Number, Count, Word, Seconds };
    // Far above any real script: an hour of game time. A larger value is refused (exit code 2),
    // never truncated or run for days.
    static constexpr float MaxSeconds = 3600;
    static constexpr int MaxFrames = 216000;
    static constexpr size_t MaxScriptBytes = size_t(1) << 20;
    static constexpr size_t MaxLineBytes = size_t(64) << 10; // a line past this is refused, not read


    class Args {
    public:
        size_t size() const { return words.size(); }
        float Number(size_t i) const;
        int Count(size_t i) const;
        const std::string& Word(size_t i) const { return words[i]; }
        std::vector<std::string> words;
    };

    // A command's result: go on, stop the run as a bad argument (exit code 2), or end it with a code.
    struct Outcome {
        enum class Kind { Continue, BadArgument, Exit };
        Kind kind = Kind::Continue;
        int exitCode = 0;
        std::string message;
        static Outcome Continue() { return {}; }
        static Outcome BadArgument(std::string message) { return {Kind::BadArgument, 2, std::move(message)}; }
        static Outcome Exit(int code, std::string message = "") { return {Kind::Exit, code, std::move(message)}; }
    };
    using Handler = std::function<Outcome(Driver&, const Args&)>;

    struct Result {
        int exitCode = 0;
        bool ended = false;  // quit, a command's exit or an error: the caller should stop
        std::string message; // "FILE:LINE: ..." for errors
        int line = 0;        // the line that ended the run, 0 when it ran to its end
    };

    // The finger ids the driver uses: one for taps and drags, two for pinches.
    static constexpr int PointerFinger = 1;
    static constexpr int PinchFingerA = 101;
    static constexpr int PinchFingerB = 102;

    explicit Driver(GameLoop& loop);

    // --- playing (coordinates in window pixels, origin at the top-left as in a screenshot)
    // Runs n frames; false when the loop stopped (quit asked, window closed) before they were done.
    bool Frames(int n);
    // Runs frames until `seconds` of game time have passed (at least one frame when seconds > 0).
    bool Wait(float seconds);
    // Runs frames until `done` holds (checked before each frame) or `timeoutSeconds` of game time pass;
    // true when it held.
    bool RunUntil(const std::function<bool()>& done, float timeoutSeconds);
    bool Tap(float x, float y);
    bool Drag(float x1, float y1, float x2, float y2, float seconds);
    // Two fingers around the centre, their spread multiplied by `factor` over `seconds`.
    bool Pinch(float cx, float cy, float factor, float seconds);
    // Presses and releases a key by name ("escape" or "back", "enter", "space", "a".., "f1"..).
    bool Key(const std::string& name);
    bool Screenshot(const std::string& path);
    void Quit();

    GameLoop& Loop() { return loop; }
    // Frames that the given number of seconds spans at the loop's time step.
    int FramesFor(float seconds) const;

    // --- commands and scripts
    // Adds or replaces a command; its arguments are checked against `args` before the script runs.
    void RegisterCommand(const std::string& name, std::vector<Arg> args, Handler handler);
    bool HasCommand(const std::string& name) const;
    // Checks every line, then runs them in order. `source` names the script in messages.
    Result RunScript(const std::string& text, const std::string& source = "script");
    Result RunScriptFile(const std::string& path);
    // Runs each line as soon as it arrives (a pipe a test writes into); "-" names standard input
    // for RunScriptFile. Each line is checked before it runs; the first failure ends the run.
    Result RunScriptStream(std::istream& in, const std::string& source = "stdin");

private:
    struct Command {
        std::vector<Arg> args;
        Handler handler;
    };
    struct Line {
        int number = 0;
        std::string name;
        Args args;
    };
    void RegisterBuiltIns();
    bool Step(); // one frame
    std::string CheckLine(const Line& line) const;
    static bool ParseLine(const std::string& raw, int number, Line& line);
    // Runs one checked line; a result with `ended` set stops the script.
    Result RunLine(const Line& line, const std::string& source);

    GameLoop& loop;
    std::vector<std::pair<std::string, Command>> commands;
};

} // namespace engine
