/*
 * Turns the command line, and the file it may name, into a checked ServerConfig.
 * ParseServerArguments first gathers the flags as name and value pairs, then runs ReadConfigFile,
 * and only then replays the pairs, so a single-valued flag overwrites what the file set. Both
 * sources go through Apply, which holds the option names and ranges in one place. Required options
 * are checked last, once both sources have been applied. Failures travel back as a false return
 * with the reason in `error`.
 */
#include "server/server_config.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

namespace vantor::scores_server {

namespace {
// Carriage returns count as blanks, so a config file with Windows line endings parses the same.
// Text made up only of blanks comes back empty.
std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Applies one option; false (with `error`) when the value does not fit.
bool Apply(ServerConfig& c, const std::string& name, const std::string& value, std::string& error)
{
    // Writes `out` only on success, so a caller may pass a config field directly and keep its old
    // value on failure. std::stod throws on empty or non-numeric text, which ends in the same
    // range message.
    auto number = [&](double low, double high, double& out) {
        try {
            size_t used = 0;
            double v = std::stod(value, &used);
            // Requiring every character to be used refuses "10s", where std::stod alone would
            // return 10. A parsed NaN fails both comparisons and is refused too.
            if (used == value.size() && v >= low && v <= high) {
                out = v;
                return true;
            }
        } catch (...) {
        }
        error = "--" + name + " needs a number from " + std::to_string(int(low)) + " to " + std::to_string(int(high));
        return false;
    };
    if (name == "listen") {
        // The last colon separates the port, since an IPv6 host has colons of its own:
        // "[::1]:8443" gives host "[::1]" and port "8443", and the next step takes off the
        // brackets.
        const size_t colon = value.rfind(':');
        std::string host = colon == std::string::npos ? "" : value.substr(0, colon);
        if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        if (host.empty() || colon == std::string::npos) {
            error = "--listen needs HOST:PORT, for example 127.0.0.1:8443";
            return false;
        }
        std::string portText = value.substr(colon + 1);
        // The port is parsed into a scratch config by the "port" branch, so the range rule exists
        // once and `c` keeps its old host and port when the port is bad.
        ServerConfig probe;
        if (!Apply(probe, "port", portText, error)) return false;
        c.Server.Host = host;
        c.Server.Port = probe.Server.Port;
    } else if (name == "port") {
        double v = 0;
        if (!number(0, 65535, v)) return false;
        // The range check makes the cast fit. A fraction is cut off, so 8443.7 becomes 8443.
        c.Server.Port = (unsigned short)v;
    } else if (name == "cert") {
        c.Server.CertFile = value;
    } else if (name == "key") {
        c.Server.KeyFile = value;
    } else if (name == "db") {
        c.Db = value;
    } else if (name == "app-key") {
        c.ApplicationKey = value;
    } else if (name == "access-key") {
        c.AccessKey = value;
    } else if (name == "content") {
        c.Content = value;
    } else if (name == "threads") {
        double v = 0;
        if (!number(1, 256, v)) return false;
        c.Server.Threads = int(v);
    } else if (name == "submit-rate") {
        if (!number(0, 1e9, c.SubmitRate)) return false;
    } else if (name == "sqlite-sync") {
        if (value != "full" && value != "normal") {
            error = "--sqlite-sync needs full or normal";
            return false;
        }
        // The value is known to be one of the two words here, so anything but "full" means normal.
        c.SqliteFlush = value == "full";
    } else if (name == "db-timeout") {
        if (!number(0.1, 600, c.DbTimeout)) return false;
    } else if (name == "idle-timeout") {
        double v = 0;
        if (!number(1, 3600, v)) return false;
        c.Server.IdleTimeoutSeconds = int(v);
    } else if (name == "max-connections") {
        double v = 0;
        if (!number(1, 1000000, v)) return false;
        c.Server.MaxConnections = int(v);
    } else if (name == "max-per-address") {
        double v = 0;
        if (!number(1, 1000000, v)) return false;
        c.Server.MaxPerAddress = int(v);
    } else if (name == "allow-origin") {
        // Repeated or comma-separated: "https://play.example.org,https://example.org", or "*".
        size_t start = 0;
        // `<=` lets the loop run once more at the very end, so an empty value or a trailing comma
        // yields an empty origin, which is refused rather than skipped.
        while (start <= value.size()) {
            const size_t comma = value.find(',', start);
            std::string origin = Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            while (!origin.empty() && origin.back() == '/') origin.pop_back();
            const bool ok = origin == "*" || origin.rfind("https://", 0) == 0 || origin.rfind("http://", 0) == 0;
            if (!ok || origin.find('/', origin.find("//") + 2) != std::string::npos) {
                error = "--allow-origin needs origins like https://play.example.org (scheme and host, no path) or *";
                return false;
            }
            // Appends rather than replaces, so origins from the file and from repeated flags add
            // up.
            c.Server.AllowOrigins.push_back(origin);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    } else if (name == "trust-proxy") {
        if (value != "true" && value != "false" && value != "1" && value != "0") {
            error = "trust-proxy needs true or false";
            return false;
        }
        c.Server.TrustProxy = value == "true" || value == "1";
    } else if (name == "plain-http") {
        if (value != "true" && value != "false" && value != "1" && value != "0") {
            error = "plain-http needs true or false";
            return false;
        }
        c.Server.PlainHttp = value == "true" || value == "1";
    } else {
        // "config" has no branch above, so a config file cannot name another one.
        error = "unknown option --" + name;
        return false;
    }
    return true;
}

// Stops at the first bad line; the options on the lines before it have already been applied to
// `c`.
bool ReadConfigFile(const std::string& path, ServerConfig& c, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the config file " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error matches the one an editor
        // shows.
        ++number;
        line = Trim(line);
        // A '#' starts a comment only at the front of a line; later in a line it belongs to the
        // value.
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = path + ":" + std::to_string(number) + ": needs name = value";
            return false;
        }
        if (!Apply(c, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), error)) {
            error = path + ":" + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}
} // namespace

bool ParseServerArguments(int argc, char** argv, ServerConfig& config, std::string& error)
{
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound: 0 gives
    // 1 thread, 16 gives 8. Set before any option is applied, so "threads" overrides it.
    config.Server.Threads = int(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    std::vector<std::pair<std::string, std::string>> options;
    std::string configFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Returns true with no option applied and no required one checked, so a caller must
            // look at Help before using the rest.
            config.Help = true;
            return true;
        }
        if (arg.rfind("--", 0) != 0) {
            error = "unexpected argument " + arg;
            return false;
        }
        std::string name = arg.substr(2), value;
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else if (name == "plain-http" || name == "trust-proxy") {
            // A bare switch takes no following argument; turning it off needs the joined form,
            // --plain-http=false.
            value = "true";
        } else if (i + 1 < argc) {
            // The next argument is taken as the value whatever it looks like, even with leading
            // dashes.
            value = argv[++i];
        } else {
            error = "--" + name + " needs a value";
            return false;
        }
        // Kept out of `options`, as Apply would refuse the name. The last --config given is the
        // one read.
        if (name == "config") configFile = value;
        else options.push_back({name, value});
    }
    if (!configFile.empty() && !ReadConfigFile(configFile, config, error)) return false;
    for (const auto& [name, value] : options)
        if (!Apply(config, name, value, error)) return false;

    // Only the first missing requirement is reported.
    if (config.ApplicationKey.empty() || config.AccessKey.empty()) error = "--app-key and --access-key are required";
    else if (config.Content.empty()) error = "--content PATH/gamecontent.zip is required";
    else if (!config.Server.PlainHttp && (config.Server.CertFile.empty() || config.Server.KeyFile.empty()))
        error = "HTTPS needs --cert FILE and --key FILE (or --plain-http behind a TLS proxy)";
    // `error` doubles as the result, so the caller must pass it in empty; success never clears it.
    return error.empty();
}

std::string ServerHelpText()
{
    // The defaults quoted here are plain text and must be changed together with the code, such as
    // SubmitRate, DbTimeout and the cap of 8 threads.
    return "Usage: vantor-scores [--config FILE] --listen HOST:PORT --cert FILE --key FILE\n"
           "                     --db sqlite:PATH|postgresql://... --app-key K --access-key K\n"
           "                     --content PATH/gamecontent.zip\n"
           "\n"
           "The average-score server of Vantor: fetchscores and submitscore over HTTPS.\n"
           "\n"
           "  --config FILE        read \"name = value\" lines (option names without dashes); flags win\n"
           "  --listen HOST:PORT   numeric address and port to listen on (default 127.0.0.1:8443)\n"
           "  --cert FILE          PEM certificate chain for HTTPS\n"
           "  --key FILE           PEM private key for HTTPS\n"
           "  --plain-http         serve plain HTTP instead (only behind a TLS-terminating proxy)\n"
           "  --trust-proxy        behind our own proxy: take the client's address from X-Real-IP\n"
           "  --db SPEC            sqlite:PATH (default sqlite:vantor-scores.db, WAL) or a postgresql:// URI\n"
           "  --app-key K          the application key the game sends (first path segment)\n"
           "  --access-key K       the access key the game sends (second path segment)\n"
           "  --content FILE       gamecontent.zip: the levels and perfect scores that are accepted\n"
           "  --sqlite-sync MODE   full (default): each commit is flushed to disk before it is acknowledged;\n"
           "                       normal: acknowledged scores survive a crash of the server, not of the machine\n"
           "  --db-timeout S       a PostgreSQL connect or statement fails after S seconds (default 5)\n"
           "  --threads N          worker threads (default: cores, at most 8)\n"
           "  --submit-rate N      submits per second allowed from one address (default 10; 0: no limit)\n"
           "  --idle-timeout S     close a keep-alive connection after S seconds without a request (default 75)\n"
           "  --max-connections N  connections open at once, in all (default 20000, kept under the descriptor limit)\n"
           "  --max-per-address N  connections open at once from one address (default 256); more are closed at once\n"
           "  --allow-origin LIST  browser origins allowed to call the service (CORS), comma-separated, or *\n"
           "  --help               show this text\n"
           "\n"
           "GET /health answers {\"status\":\"ok\"}; GET /metrics the counters in Prometheus' text format.\nSIGTERM finishes the requests in flight and closes the database.\n";
}

std::string StoreKind(const std::string& db)
{
    // Tests the prefix only: whatever does not start with "sqlite:" is reported as postgresql, and
    // no part of `db` is returned.
    return db.rfind("sqlite:", 0) == 0 ? "sqlite" : "postgresql";
}

} // namespace vantor::scores_server
