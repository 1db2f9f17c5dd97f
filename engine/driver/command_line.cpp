/*
 * Keeps a table of options and turns program arguments into calls of their handlers. The typed Add
 * methods wrap a target pointer in a handler that either checks the text and writes the target, or
 * returns an error and leaves the target alone. Parse walks the arguments in order, finds each
 * option by name and stops at the first failure, so targets filled by earlier arguments keep their
 * new values. The handlers hold plain pointers, so the targets must still exist whenever Parse
 * runs.
 */
#include "engine/driver/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

std::optional<long long> ParseInteger(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would otherwise fail a good number.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || end == text.c_str()) return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(const std::string& text)
{
    // strtod would skip leading blanks, so they are refused first.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan". A NaN would slip through the range test in AddFloat,
    // because both comparisons are false for it.
    if (errno != 0 || *end != '\0' || end == text.c_str() || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

void CommandLine::Add(const std::string& name, const std::string& argument, const std::string& help, Handler handler)
{
    // Registering a name again replaces the earlier option, so the latest target is the one filled.
    for (auto& option : options)
        if (option.name == name) {
            option = {name, argument, help, std::move(handler)};
            return;
        }
    options.push_back({name, argument, help, std::move(handler)});
}

void CommandLine::AddFlag(const std::string& name, const std::string& help, bool* target)
{
    // The empty argument name is what makes Parse refuse "--name=value" for a flag and leave the
    // next argument alone.
    Add(name, "", help, [target](const std::string&) -> std::optional<std::string> {
        *target = true;
        return std::nullopt;
    });
}

void CommandLine::AddString(const std::string& name, const std::string& argument, const std::string& help,
                            std::string* target)
{
    Add(name, argument, help, [target](const std::string& value) -> std::optional<std::string> {
        if (value.empty()) return "needs a value";
        *target = value;
        return std::nullopt;
    });
}

void CommandLine::AddInt(const std::string& name, const std::string& argument, const std::string& help, int* target,
                         int minimum, int maximum)
{
    Add(name, argument, help, [=](const std::string& value) -> std::optional<std::string> {
        auto n = ParseInteger(value);
        // The range is compared as long long, before the cast, so a value too large for int is
        // refused and not wrapped.
        if (!n || *n < minimum || *n > maximum)
            return "needs a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum);
        *target = int(*n);
        return std::nullopt;
    });
}

void CommandLine::AddFloat(const std::string& name, const std::string& argument, const std::string& help,
                           float* target, float minimum, float maximum)
{
    Add(name, argument, help, [=](const std::string& value) -> std::optional<std::string> {
        auto n = ParseNumber(value);
        // The cut to 8 characters shortens the six decimals of to_string: 10 is shown as
        // "10.00000".
        if (!n || *n < minimum || *n > maximum) return "needs a number from " + std::to_string(minimum).substr(0, 8) +
                                                       " to " + std::to_string(maximum).substr(0, 8);
        *target = float(*n);
        return std::nullopt;
    });
}

// The pointer goes into the options vector, so it holds only until the next Add.
const CommandLine::Option* CommandLine::Find(const std::string& name) const
{
    for (const auto& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) const
{
    Result result;
    auto fail = [&](const std::string& message) {
        result.ok = false;
        result.exitCode = 2;
        result.message = program + ": " + message + " (see " + program + " --help)";
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as positional; "-5" is looked up as an option.
        if (arg.size() < 2 || arg[0] != '-') {
            result.positional.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // The first "=" splits, so "--a=b=c" gives the name "--a" and the value "b=c".
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const Option* option = Find(name);
        if (!option) return fail("unknown option \"" + name + "\"");
        std::string value;
        if (option->argument.empty()) {
            if (inlineValue) return fail(name + " takes no value");
        } else if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= args.size()) return fail(name + " needs " + option->argument);
            // The next argument is taken whatever it looks like, so "--name -5" passes "-5"; the
            // increment keeps it from being read again as an option.
            value = args[++i];
        }
        if (auto error = option->handler(value)) return fail(name + " " + value + ": " + *error);
    }
    return result;
}

CommandLine::Result CommandLine::Parse(int argc, char** argv) const
{
    std::vector<std::string> args;
    // argv[0] is the program itself, so the arguments start at 1.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args);
}

std::string CommandLine::Help() const
{
    size_t width = 0;
    // The widest left column is measured first, by the same sum that builds `left` below, so width
    // - left.size() cannot go below zero.
    for (const auto& o : options) width = std::max(width, o.name.size() + (o.argument.empty() ? 0 : 1 + o.argument.size()));
    std::string text = "Usage: " + program + " [options]\n\nOptions:\n";
    for (const auto& o : options) {
        std::string left = o.name + (o.argument.empty() ? "" : " " + o.argument);
        text += "  " + left + std::string(width - left.size() + 2, ' ') + o.help + "\n";
    }
    return text;
}

} // namespace engine
