#pragma once
// The network side: an event-driven HTTP/1.1 server on Boost.Beast (Asio), HTTPS unless plain HTTP is
// asked for, a few threads holding any number of keep-alive connections.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/metrics.h"
#include "server/scores_service.h"

namespace vantor::scores_server {

struct ServerOptions {
    std::string Host = "127.0.0.1";
    unsigned short Port = 8443; // 0: any free port (see HttpServer::Port)
    std::string CertFile;
    std::string KeyFile;
    bool PlainHttp = false;
    int Threads = 4;
    int IdleTimeoutSeconds = 75;   // a keep-alive connection with no request is closed after this
    int MaxConnections = 20000;    // in all; lowered to what the descriptor limit allows
    int MaxPerAddress = 256;       // from one client address
    std::vector<std::string> AllowOrigins; // browser origins answered with CORS headers; "*": any
    bool TrustProxy = false;       // behind our own proxy: the client's address is its X-Real-IP
};

class HttpServer {
public:
    // Binds at once; throws std::runtime_error when the address or the certificate cannot be used.
    HttpServer(const ServerOptions& options, ScoresService& service, Metrics* metrics = nullptr);
    ~HttpServer();

    unsigned short Port() const;
    // The connection limit in force after the descriptor limit was taken into account.
    int MaxConnections() const;
    // Serves until Drain() or SIGTERM/SIGINT (when `handleSignals`); returns after the drain.
    void Run(bool handleSignals);
    // Stops accepting, lets requests in flight finish (at most `seconds`), then returns from Run.
    void Drain(double seconds = 10);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace vantor::scores_server
