/*
 * Starts a private PostgreSQL server on the first call of Shared() and stops it when static
 * objects are destroyed. The constructor goes through finding the binaries, preparing the folder,
 * initdb and pg_ctl start, and sets running only after the last step; an earlier return leaves the
 * reason in why. Callers therefore check Running() before they use Uri(). The server tools go
 * through Run, which changes user under root, while Signal reaches the processes directly through
 * their PIDs.
 */
#pragma once
// A throw-away PostgreSQL cluster in a temporary folder, started once per test binary from
// Debian's postgresql package, as the postgres user when the tests run as root.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vantor::scores_server {

class PostgresCluster {
public:
    static PostgresCluster& Shared()
    {
        // Built on first use, so tests that never ask for it pay nothing. A forked child that
        // leaves through _Exit does not run the destructor and so cannot stop its parent's
        // cluster.
        static PostgresCluster cluster;
        return cluster;
    }
    bool Running() const { return running; }
    const std::string& Why() const { return why; }
    // The user is the one initdb creates with -U, and -A trust lets it in without a password.
    std::string Uri() const { return "postgresql://vantor@127.0.0.1:" + std::to_string(port) + "/postgres"; }

    // Sends the signal to the postmaster and every process it started (SIGSTOP: a stalled database).
    bool Signal(int signal) const
    {
        // The first line of postmaster.pid is the postmaster's PID. Without a readable one there
        // is nothing to signal and the answer is false.
        std::ifstream pidFile(folder / "data" / "postmaster.pid");
        pid_t postmaster = 0;
        if (!(pidFile >> postmaster) || postmaster <= 0) return false;
        // The postmaster gets the signal first: once SIGSTOP has halted it, it can start no
        // further process while /proc is being scanned.
        bool ok = ::kill(postmaster, signal) == 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            // The process name stands in parentheses and may itself hold spaces or a ')', so
            // parsing begins after the last one. From "123 (postgres) S 100 ..." this reads state
            // S and parent 100.
            const size_t close = text.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            long parent = 0;
            if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == postmaster)
                ok = ::kill(std::stoi(name), signal) == 0 && ok;
        }
        return ok;
    }
    // Stops and starts the cluster: every open connection to it breaks.
    bool Restart() const
    {
        // With -w pg_ctl returns only when the server is up again. It reuses the options of the
        // last start, so the port and Uri() stay valid.
        return running && Run(Bin("pg_ctl") + " -D '" + (folder / "data").string() + "' -m fast -w restart > /dev/null 2>&1") == 0;
    }

    ~PostgresCluster()
    {
        // A stopped process cannot act on the shutdown request, and pg_ctl would wait for it in
        // vain.
        if (running) Signal(SIGCONT); // a test that stopped it and then failed
        if (running) Run(Bin("pg_ctl") + " -D '" + (folder / "data").string() + "' -m fast -w stop");
        // The overload with an error code does not throw on a failed removal, which matters inside
        // a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

private:
    PostgresCluster()
    {
        // Newest first: the loop takes the first version that has an initdb.
        const char* versions[] = {"17", "16", "15", "14", "13"};
        for (const char* v : versions)
            if (std::filesystem::exists(std::string("/usr/lib/postgresql/") + v + "/bin/initdb")) {
                bin = std::string("/usr/lib/postgresql/") + v + "/bin/";
                break;
            }
        if (bin.empty()) {
            why = "no /usr/lib/postgresql/*/bin/initdb (install the postgresql package)";
            return;
        }
        // Must be set before the first Run, which reads it to choose the user.
        asRoot = ::geteuid() == 0;
        folder = std::filesystem::temp_directory_path() / ("vantor_pg_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Calls system directly and not Run, because changing the owner needs root.
        if (asRoot && std::system(("chown postgres '" + folder.string() + "'").c_str()) != 0) {
            why = "cannot hand the folder to the postgres user";
            return;
        }
        // Gives 20000 to 39999, so that test processes running side by side rarely meet: PID 45123
        // gets port 25123.
        port = 20000 + ::getpid() % 20000;
        const std::string data = (folder / "data").string();
        // The log lies beside the data folder, not in it, since initdb refuses a folder that is
        // not empty.
        if (Run(Bin("initdb") + " -D '" + data + "' -A trust -U vantor > '" + data + ".initdb.log' 2>&1") != 0) {
            why = "initdb failed";
            return;
        }
        // The Unix socket goes into the temporary folder with -k, so no system directory has to be
        // writable. Without fsync the commits are quicker, and this data need not outlive a crash
        // of the machine.
        if (Run(Bin("pg_ctl") + " -D '" + data + "' -o \"-p " + std::to_string(port) + " -k '" + folder.string() +
                "' -c listen_addresses=127.0.0.1 -c fsync=off\" -l '" + (folder / "log").string() + "' -w start > /dev/null") != 0) {
            why = "the cluster did not start (see " + (folder / "log").string() + ")";
            return;
        }
        running = true;
    }

    std::string Bin(const std::string& tool) const { return bin + tool; }
    int Run(const std::string& command) const
    {
        // The server refuses to run as root: the postgres user runs it.
        const std::string full = asRoot ? "runuser -u postgres -- sh -c \"" + Escape(command) + "\"" : command;
        return std::system(full.c_str());
    }
    // Protects the four characters a shell still interprets inside double quotes, so the inner sh
    // receives the command unchanged. For example -o "-p 25123" becomes -o \"-p 25123\".
    static std::string Escape(const std::string& s)
    {
        std::string out;
        for (char c : s) {
            if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
            out += c;
        }
        return out;
    }

    std::string bin;
    std::string why;
    std::filesystem::path folder;
    bool asRoot = false;
    // Tells that the start succeeded, not the present state: a cluster halted by Signal(SIGSTOP)
    // still counts as running.
    bool running = false;
    int port = 0;
};

} // namespace vantor::scores_server
