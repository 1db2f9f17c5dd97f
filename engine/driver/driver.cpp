/*
 * Plays text scripts against a running game loop: a line is split into words, checked against the
 * command table and passed to its handler, which injects input, advances frames, takes a
 * screenshot or ends the script. Scripts held as text are checked whole before the first command
 * runs; a stream is checked and run line by line. Input is injected ahead of a step, so that frame
 * is the one that sees it. Argument words stay text until a handler converts them, and the
 * handlers rely on the earlier check having accepted them.
 */
#include "engine/driver/driver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/app/game_loop.h"
#include "engine/core/file_io.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// The whole word must be a number: "12x" leaves `end` on the x and is refused. The size is tested
// on the double, before the narrowing to float, and `out` changes only on success.
bool ParseNumber(const std::string& text, float& out)
{
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || std::fabs(v) > 1e9) return false;
    out = float(v);
    return true;
}

bool ParseCount(const std::string& text, int& out)
{
    // Nine digits reach at most 999999999, which fits an int, so atoi cannot overflow. Signs fail
    // the digit test below.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::atoi(text.c_str());
    return out <= Driver::MaxFrames;
}

std::string ArgName(Driver::Arg a)
{
    switch (a) {
    case Driver::Arg::Number: return "a number";
    case Driver::Arg::Count: return "a whole number up to " + std::to_string(Driver::MaxFrames);
    case Driver::Arg::Seconds: return "seconds from 0 to " + std::to_string(int(Driver::MaxSeconds));
    case Driver::Arg::Word: return "a word";
    }
    return "?";
}

std::vector<std::string> SplitWords(const std::string& line)
{
    // Any run of white space separates words, including the carriage return of a Windows line
    // ending. There is no quoting, so an argument such as a path cannot contain a space.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

} // namespace

// Meant for words CheckLine has accepted: text that does not parse comes back as 0, and an index
// past the last word throws from at().
float Driver::Args::Number(size_t i) const
{
    float v = 0;
    ParseNumber(words.at(i), v);
    return v;
}

int Driver::Args::Count(size_t i) const
{
    int v = 0;
    ParseCount(words.at(i), v);
    return v;
}

Driver::Driver(GameLoop& loop) : loop(loop)
{
    RegisterBuiltIns();
}

bool Driver::Step()
{
    return loop.RunFrame();
}

int Driver::FramesFor(float seconds) const
{
    float dt = loop.Config().fixedDt > 0 ? loop.Config().fixedDt : 1.0f / 60.0f;
    if (seconds <= 0) return 0;
    // The small subtraction keeps rounding from adding a frame: 0.1 s at a step of 0.02 may divide
    // to slightly over 5 and must still give 5. A real remainder counts as a whole frame, so 0.11
    // s gives 6, and any positive time gives at least 1.
    return std::max(1, int(std::ceil(seconds / dt - 1e-3f)));
}

bool Driver::Frames(int n)
{
    // The counter moves in the body because one pass may cover several frames: a sleep adds all it
    // slept, a step adds one.
    for (int i = 0; i < n;) {
        // A still window sleeps through as many of them as it can at once.
        if (const int slept = loop.SleepWhileStill(n - i); slept > 0) {
            i += slept;
            continue;
        }
        if (!Step()) return false;
        ++i;
    }
    return true;
}

bool Driver::Wait(float seconds)
{
    if (seconds <= 0) return true;
    // With a fixed step the wait is an exact number of frames, the same on every run. Otherwise
    // frame lengths vary, so the loop below watches the clock instead.
    if (loop.Config().fixedDt > 0) return Frames(FramesFor(seconds));
    float until = Time::unscaledTime + seconds - 1e-4f;
    do {
        if (loop.SleepWhileStill(FramesFor(until - Time::unscaledTime)) == 0 && !Step()) return false;
    } while (Time::unscaledTime < until);
    return true;
}

// The condition is tested before the first step, so one that already holds costs no frame. It is
// asked once more at the timeout or when the loop stops, so the result tells whether the condition
// holds, not whether the loop is still running.
bool Driver::RunUntil(const std::function<bool()>& done, float timeoutSeconds)
{
    float until = Time::unscaledTime + timeoutSeconds - 1e-4f; // float sums of the steps fall just short
    while (!done()) {
        if (Time::unscaledTime >= until) return done();
        if (loop.SleepWhileStill(FramesFor(until - Time::unscaledTime)) == 0 && !Step()) return done();
    }
    return true;
}

// Press and release go into separate frames, so the game gets one frame with the finger down
// before it lifts.
bool Driver::Tap(float x, float y)
{
    Vector2 p = Input::FromTopLeft({x, y});
    Input::InjectTouchDown(PointerFinger, p);
    if (!Step()) return false;
    Input::InjectTouchUp(PointerFinger, p);
    return Step();
}

bool Driver::Drag(float x1, float y1, float x2, float y2, float seconds)
{
    Vector2 from = Input::FromTopLeft({x1, y1});
    Vector2 to = Input::FromTopLeft({x2, y2});
    Input::InjectTouchDown(PointerFinger, from);
    if (!Step()) return false;
    int steps = std::max(1, FramesFor(seconds));
    // Counting from 1 skips the start point, already held for a frame, and makes the last move
    // land exactly on `to`. With 5 steps the finger stands at 0.2, 0.4, 0.6, 0.8 and 1.0 of the
    // way; press and release add a frame each.
    for (int i = 1; i <= steps; ++i) {
        Input::InjectTouchMove(PointerFinger, Vector2::Lerp(from, to, float(i) / float(steps)));
        if (!Step()) return false;
    }
    Input::InjectTouchUp(PointerFinger, to);
    return Step();
}

bool Driver::Pinch(float cx, float cy, float factor, float seconds)
{
    Vector2 centre = Input::FromTopLeft({cx, cy});
    float startHalf = Input::PinchStartSpread * 0.5f;
    auto finger = [&](float half, float side) { return centre + Vector2(side * half, 0); };
    Input::InjectTouchDown(PinchFingerA, finger(startHalf, -1));
    Input::InjectTouchDown(PinchFingerB, finger(startHalf, 1));
    if (!Step()) return false;
    int steps = std::max(1, FramesFor(seconds));
    for (int i = 1; i <= steps; ++i) {
        // Each finger's distance from the centre changes linearly: a factor of 2 over 4 steps
        // gives 1.25, 1.5, 1.75 and 2 times the starting distance. A factor below 1 brings the
        // fingers together.
        float half = startHalf * Mathf::LerpUnclamped(1.0f, factor, float(i) / float(steps));
        Input::InjectTouchMove(PinchFingerA, finger(half, -1));
        Input::InjectTouchMove(PinchFingerB, finger(half, 1));
        if (!Step()) return false;
    }
    float endHalf = startHalf * factor;
    Input::InjectTouchUp(PinchFingerA, finger(endHalf, -1));
    Input::InjectTouchUp(PinchFingerB, finger(endHalf, 1));
    return Step();
}

namespace {
// "alt+return": the keys of a chord, held in order; none when one name is unknown.
std::vector<KeyCode> ChordKeys(const std::string& name)
{
    std::vector<KeyCode> keys;
    std::string lower;
    // The added "+" ends the last name too, so no separate step is needed after the loop.
    for (char c : name + "+") {
        if (c != '+') {
            lower += char(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        const KeyCode key = lower == "back" ? KeyCode::Escape : Input::KeyFromName(lower);
        if (key == KeyCode::None) return {};
        keys.push_back(key);
        lower.clear();
    }
    return keys;
}
} // namespace

bool Driver::Key(const std::string& name)
{
    const std::vector<KeyCode> keys = ChordKeys(name);
    if (keys.empty()) return false;
    for (KeyCode key : keys) Input::InjectKey(key, true);
    if (!Step()) return false;
    // Released in reverse order, so in "alt+return" alt is down before return and stays down until
    // return is up.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) Input::InjectKey(*key, false);
    Step();
    return true;
}

bool Driver::Screenshot(const std::string& path)
{
    return Renderer::SaveScreenshot(path);
}

void Driver::Quit()
{
    loop.RequestQuit();
}

void Driver::RegisterCommand(const std::string& name, std::vector<Arg> args, Handler handler)
{
    for (auto& [existing, command] : commands)
        if (existing == name) {
            // Arguments and handler are replaced together, since the handler reads its words by
            // the positions the argument list promises.
            command = {std::move(args), std::move(handler)};
            return;
        }
    commands.emplace_back(name, Command{std::move(args), std::move(handler)});
}

bool Driver::HasCommand(const std::string& name) const
{
    for (const auto& c : commands)
        if (c.first == name) return true;
    return false;
}

// Runs from the constructor, so a later RegisterCommand with one of these names replaces the
// built-in.
void Driver::RegisterBuiltIns()
{
    using A = Arg;
    // A loop that stopped mid-command (window closed) ends the script as a quit would.
    auto ran = [](bool ok) { return ok ? Outcome::Continue() : Outcome::Exit(0); };
    RegisterCommand("frames", {A::Count}, [ran](Driver& d, const Args& a) { return ran(d.Frames(a.Count(0))); });
    RegisterCommand("wait", {A::Seconds}, [ran](Driver& d, const Args& a) { return ran(d.Wait(a.Number(0))); });
    RegisterCommand("tap", {A::Number, A::Number},
                    [ran](Driver& d, const Args& a) { return ran(d.Tap(a.Number(0), a.Number(1))); });
    RegisterCommand("drag", {A::Number, A::Number, A::Number, A::Number, A::Seconds}, [ran](Driver& d, const Args& a) {
        return ran(d.Drag(a.Number(0), a.Number(1), a.Number(2), a.Number(3), a.Number(4)));
    });
    RegisterCommand("pinch", {A::Number, A::Number, A::Number, A::Seconds}, [ran](Driver& d, const Args& a) {
        // The argument kinds cannot express this bound, so it is tested here, when the command
        // runs and before any finger goes down.
        if (a.Number(2) <= 0) return Outcome::BadArgument("the factor must be above 0");
        return ran(d.Pinch(a.Number(0), a.Number(1), a.Number(2), a.Number(3)));
    });
    RegisterCommand("key", {A::Word}, [](Driver& d, const Args& a) {
        // Key returns false both for an unknown name and for a loop that stopped; ruling out the
        // name first lets its false mean an ordinary end.
        if (ChordKeys(a.Word(0)).empty()) return Outcome::BadArgument("unknown key \"" + a.Word(0) + "\"");
        return d.Key(a.Word(0)) ? Outcome::Continue() : Outcome::Exit(0);
    });
    RegisterCommand("screenshot", {A::Word}, [](Driver& d, const Args& a) {
        if (!d.Screenshot(a.Word(0))) return Outcome::Exit(1, "cannot write the screenshot \"" + a.Word(0) + "\"");
        return Outcome::Continue();
    });
    RegisterCommand("quit", {}, [](Driver& d, const Args&) {
        d.Quit();
        // Ends the script as well as the loop, so the lines after "quit" never run.
        return Outcome::Exit(0);
    });
    // Resizes the window as the player's window manager would (headless: the off-screen target).
    RegisterCommand("window-size", {A::Count, A::Count}, [](Driver&, const Args& a) {
        if (a.Count(0) < 1 || a.Count(1) < 1 || a.Count(0) > 16384 || a.Count(1) > 16384)
            return Outcome::BadArgument("sizes run from 1 to 16384");
        Screen::SetResolution(a.Count(0), a.Count(1), false);
        return Outcome::Continue();
    });
}

// Returns an empty string for a good line and runs nothing. A wrong count for "tap" reads: "tap"
// takes 2 arguments, got 1 (tap <a number> <a number>).
std::string Driver::CheckLine(const Line& line) const
{
    const Command* command = nullptr;
    for (const auto& c : commands)
        if (c.first == line.name) command = &c.second;
    if (!command) return "unknown command \"" + line.name + "\"";
    const auto& want = command->args;
    // Must come before the loop below, which indexes the line's words by the command's argument
    // list.
    if (line.args.size() != want.size()) {
        std::string usage = line.name;
        for (Arg a : want) usage += std::string(" <") + ArgName(a) + ">";
        return "\"" + line.name + "\" takes " + std::to_string(want.size()) + " argument" +
               (want.size() == 1 ? "" : "s") + ", got " + std::to_string(line.args.size()) + " (" + usage + ")";
    }
    for (size_t i = 0; i < want.size(); ++i) {
        float number = 0;
        int count = 0;
        // A new argument kind needs its own clause here; without one, every word given for it is
        // refused.
        bool ok = want[i] == Arg::Word || (want[i] == Arg::Number && ParseNumber(line.args.words[i], number)) ||
                  (want[i] == Arg::Count && ParseCount(line.args.words[i], count)) ||
                  (want[i] == Arg::Seconds && ParseNumber(line.args.words[i], number) && number >= 0 && number <= MaxSeconds);
        if (!ok)
            return "argument " + std::to_string(i + 1) + " of \"" + line.name + "\" must be " + ArgName(want[i]) +
                   ", not \"" + line.args.words[i] + "\"";
    }
    return "";
}

bool Driver::ParseLine(const std::string& raw, int number, Line& line)
{
    auto words = SplitWords(raw);
    // Blank and comment lines leave `line` untouched. Only a "#" that starts the first word makes
    // a comment; later ones are ordinary argument text.
    if (words.empty() || words[0][0] == '#') return false;
    line.number = number;
    line.name = words[0];
    line.args.words.assign(words.begin() + 1, words.end());
    return true;
}

namespace {
// std::getline with a cap: a line longer than MaxLineBytes is skipped to its end without being
// kept (`tooLong` set), so an endless line costs no memory.
bool ReadLine(std::istream& in, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    // The character is held as an int so that the end marker stays distinct from every byte value.
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        any = true;
        if (c == '\n') return true;
        if (line.size() >= Driver::MaxLineBytes) tooLong = true;
        else line.push_back(char(c));
    }
    // Reading straight from the buffer bypasses the stream's own state, so the end has to be
    // recorded by hand.
    in.setstate(std::ios::eofbit);
    // A last line without a newline still counts, while text ending in a newline yields no extra
    // empty line.
    return any;
}

std::string TooLong() { return "the line is longer than " + std::to_string(Driver::MaxLineBytes) + " bytes"; }

Driver::Result Failed(const std::string& source, int lineNumber, int code, const std::string& message)
{
    Driver::Result r;
    r.exitCode = code;
    r.ended = true;
    r.line = lineNumber;
    r.message = source + ":" + std::to_string(lineNumber) + ": " + message;
    return r;
}
} // namespace

// Expects a line CheckLine has passed: for an unknown name the handler would stay empty, and
// calling it throws.
Driver::Result Driver::RunLine(const Line& line, const std::string& source)
{
    Handler handler;
    // The handler is copied out of the table, so it stays alive even if it registers commands
    // while it runs.
    for (const auto& c : commands)
        if (c.first == line.name) handler = c.second.handler;
    Outcome outcome = handler(*this, line.args);
    if (outcome.kind == Outcome::Kind::BadArgument) return Failed(source, line.number, 2, outcome.message);
    if (outcome.kind == Outcome::Kind::Exit) {
        Result r = Failed(source, line.number, outcome.exitCode, outcome.message);
        // Failed always adds the source and line number, so an exit with nothing to say has its
        // text cleared.
        if (outcome.message.empty()) r.message.clear();
        return r;
    }
    return {};
}

Driver::Result Driver::RunScript(const std::string& text, const std::string& source)
{
    std::vector<Line> lines;
    std::istringstream in(text);
    int number = 0;
    bool tooLong = false;
    for (std::string raw; ReadLine(in, raw, tooLong);) {
        Line line;
        if (tooLong) return Failed(source, ++number, 2, TooLong());
        // Skipped lines are numbered too, so messages give the line's place in the script.
        if (ParseLine(raw, ++number, line)) lines.push_back(std::move(line));
    }
    // A mistake on the last line is thus reported before the first command touches the game.
    // Limits tested inside a handler still show up only when that line runs.
    for (const auto& line : lines)
        if (auto error = CheckLine(line); !error.empty()) return Failed(source, line.number, 2, error);
    for (const auto& line : lines)
        if (Result r = RunLine(line, source); r.ended) return r;
    return {};
}

Driver::Result Driver::RunScriptStream(std::istream& in, const std::string& source)
{
    int number = 0;
    bool tooLong = false;
    for (std::string raw; ReadLine(in, raw, tooLong);) {
        Line line;
        if (tooLong) return Failed(source, ++number, 2, TooLong());
        if (!ParseLine(raw, ++number, line)) continue;
        // Commands from earlier lines have already taken effect when a bad line is found here.
        if (auto error = CheckLine(line); !error.empty()) return Failed(source, line.number, 2, error);
        if (Result r = RunLine(line, source); r.ended) return r;
    }
    return {};
}

Driver::Result Driver::RunScriptFile(const std::string& path)
{
    if (path == "-") return RunScriptStream(std::cin, "stdin");
    std::string text, error;
    if (files::ReadWholeFile(path, text, error, MaxScriptBytes) != files::ReadStatus::Ok) {
        Result r;
        r.exitCode = 2;
        r.ended = true;
        // No line was reached, so the message names only the path, with the reader's reason when
        // there is one.
        r.message = path + ": cannot read the script" + (error.empty() ? "" : " (" + error + ")");
        return r;
    }
    return RunScript(text, path);
}

} // namespace engine
