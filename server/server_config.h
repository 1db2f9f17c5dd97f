#pragma once
// The server's command line and its small config file ("name = value" lines, the option names
// without the dashes; the command line wins).
#include <string>

#include "server/http_server.h"

namespace vantor::scores_server {

struct ServerConfig {
    bool Help = false;
    ServerOptions Server;
    std::string Db = "sqlite:vantor-scores.db";
    std::string ApplicationKey;
    std::string AccessKey;
    std::string Content;
    double SubmitRate = 10; // submits per second from one address; 0: no limit
    bool SqliteFlush = true; // --sqlite-sync full (default) or normal
    double DbTimeout = 5;    // seconds a PostgreSQL connect or statement may take
};

// False with the reason in `error` for an unknown option, a bad value or a missing required one.
bool ParseServerArguments(int argc, char** argv, ServerConfig& config, std::string& error);
std::string ServerHelpText();
// "sqlite" or "postgresql", for the log (the connection text may hold a password).
std::string StoreKind(const std::string& db);

} // namespace vantor::scores_server
