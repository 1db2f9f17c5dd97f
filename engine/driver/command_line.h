#pragma once
// A table of command-line options: each one is registered with one call, parsed, and listed by --help.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class CommandLine {
public:
    // Turns an option's text argument into its value; returns an error message, or nothing when it is good.
    using Handler = std::function<std::optional<std::string>(const std::string& argument)>;

    struct Result {
        bool ok = true;
        int exitCode = 0;   // 2 for a usage error
        std::string message;
        std::vector<std::string> positional; // arguments that are not options, in order
    };

    explicit CommandLine(std::string program) : program(std::move(program)) {}

    void AddFlag(const std::string& name, const std::string& help, bool* target);
    void AddString(const std::string& name, const std::string& argument, const std::string& help, std::string* target);
    void AddInt(const std::string& name, const std::string& argument, const std::string& help, int* target,
                int minimum, int maximum);
    void AddFloat(const std::string& name, const std::string& argument, const std::string& help, float* target,
                  float minimum, float maximum);
    // The general form: `argument` empty means the option takes no value and the handler gets "".
    // A name registered again replaces the earlier option.
    void Add(const std::string& name, const std::string& argument, const std::string& help, Handler handler);

    // Accepts "--name value" and "--name=value". Unknown options and bad values fail with exit code 2.
    Result Parse(const std::vector<std::string>& args) const;
    Result Parse(int argc, char** argv) const;

    // One line per option, aligned, in registration order.
    std::string Help() const;

private:
    struct Option {
        std::string name, argument, help;
        Handler handler;
    };
    const Option* Find(const std::string& name) const;

    std::string program;
    std::vector<Option> options;
};

} // namespace engine
