/*
 * Accepts connections on the first event loop and hands them in turn to all loops, where a session
 * reads a request, passes it to the service and writes the answer. The service may answer from
 * another thread, so answers are posted back to the connection's loop. Sessions share a count of
 * requests in flight and a draining flag. Draining closes the acceptor, then polls that count and
 * stops every loop when it reaches zero or the deadline passes, which lets Run return.
 */
#include "server/http_server.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/version.hpp>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantor::scores_server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = net::ip::tcp;

namespace {
constexpr auto IdleTimeout = std::chrono::seconds(30);

// Owned by the server and referenced by every session. The two values are atomic because sessions
// on different loops, and so different threads, use them.
struct Shared {
    ScoresService& service;
    std::atomic<int> inFlight{0};
    std::atomic<bool> draining{false};
};

// One connection: read a request, answer it, repeat while the client keeps the connection alive.
template <typename Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    template <typename... Args>
    Session(Shared& s, std::string peerAddress, Args&&... args)
        : shared(s), peer(std::move(peerAddress)), stream(std::forward<Args>(args)...)
    {
    }

    void Start()
    {
        // Start is called on the accepting loop, but the socket may belong to another one, so the
        // first read is moved there.
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            net::dispatch(stream.get_executor(), [self = this->shared_from_this()] { self->Read(); });
        } else {
            // The limit covers the handshake too. When it expires or the handshake fails, the
            // callback drops the last reference and the session ends.
            beast::get_lowest_layer(stream).expires_after(IdleTimeout);
            stream.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) self->Read();
            });
        }
    }

private:
    void Read()
    {
        // A Beast parser handles one message only, so each request gets a new one. The buffer is
        // kept, because it may already hold the start of the next request.
        parser.emplace();
        parser->body_limit(MaxBodyBytes);
        parser->header_limit(16 * 1024);
        beast::get_lowest_layer(stream).expires_after(IdleTimeout);
        http::async_read(stream, buffer, *parser, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            self->OnRead(ec);
        });
    }

    // The two refusals close the connection, since the unread rest of the request would otherwise
    // be taken for the next one. They are not counted as in flight.
    void OnRead(beast::error_code ec)
    {
        // Refused before the service sees them: logged here, once, like its own refusals.
        if (ec == http::error::body_limit) {
            LogLine("refused 413 " + std::string(parser->get().method_string()) + " from " + peer + ": the body is larger than 16 KiB");
            return Reply(413, R"({"error":"the body is larger than 16 KiB"})", false);
        }
        if (ec == http::error::header_limit) {
            LogLine("refused 431 from " + peer + ": the request head is too large");
            return Reply(431, R"({"error":"the request head is too large"})", false);
        }
        if (ec) return Close(); // closed, timed out, or not HTTP: nothing to answer
        auto& req = parser->get();
        // Only the body is moved out; the header fields read below are still intact.
        Request request{std::string(req.method_string()), std::string(req.target()), std::move(req.body()), peer};
        // Once a drain has begun, the answer tells the client that the connection will close.
        keepAlive = req.keep_alive() && !shared.draining;
        version = req.version();
        // Counted before the service gets the request, so a drain cannot see zero while an answer
        // is pending.
        ++shared.inFlight;
        counted = true;
        auto self = this->shared_from_this();
        // The captured pointer keeps the session alive while a submit waits for its commit.
        shared.service.Handle(request, [self](Answer answer) {
            // A submit answers from the committer thread; the connection's own strand writes it.
            net::post(self->stream.get_executor(), [self, answer = std::move(answer)]() mutable {
                self->Reply(answer.Status, std::move(answer.Body), self->keepAlive);
            });
        });
    }

    void Reply(int status, std::string body, bool keep)
    {
        // async_write only refers to the response, so the completion handler holds it until the
        // write ends.
        auto response = std::make_shared<http::response<http::string_body>>(http::status(status), version ? version : 11);
        response->set(http::field::server, "vantor-scores");
        response->set(http::field::content_type, "application/json");
        response->keep_alive(keep);
        response->body() = std::move(body);
        response->prepare_payload();
        http::async_write(stream, *response, [self = this->shared_from_this(), response, keep](beast::error_code ec, size_t) {
            // A request counts as in flight until its answer is written, so a drain never cuts one off.
            if (self->counted) {
                self->counted = false;
                --self->shared.inFlight;
            }
            // Reading starts again only after the write, so a connection has one request in
            // progress at a time and its answers keep their order.
            if (ec || !keep) return self->Close();
            self->Read();
        });
    }

    // Plain connections end only the sending side, so the client sees the end after the last
    // answer; the socket itself closes when the session is destroyed.
    void Close()
    {
        beast::error_code ignored;
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        } else {
            // A client that does not answer the TLS closing message holds the session for two
            // seconds at most.
            beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(2));
            stream.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        }
    }

    Shared& shared;
    std::string peer;
    Stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    bool keepAlive = false;
    bool counted = false;
    unsigned version = 11;
};
} // namespace

// Member order matters: the loops come before the acceptor, signals and timer, which are built on
// the first loop and must be destroyed before it.
struct HttpServer::Impl {
    ServerOptions options;
    Shared shared;
    // One event loop per thread, each without locks: connections are dealt out in turn, and a
    // connection stays on its loop for its whole life.
    std::vector<std::unique_ptr<net::io_context>> loops;
    // Needs no lock: Run makes the first Accept call before the loops start, and later calls run
    // on the first loop.
    size_t nextLoop = 0;
    ssl::context tls{ssl::context::tls_server};
    tcp::acceptor acceptor;
    net::signal_set signals;
    net::steady_timer drainTimer;
    std::chrono::steady_clock::time_point drainDeadline;

    static std::vector<std::unique_ptr<net::io_context>> MakeLoops(int count)
    {
        std::vector<std::unique_ptr<net::io_context>> out;
        // A count of zero or less still gives one loop, which the acceptor relies on. The argument
        // 1 tells Asio that a single thread will run it.
        for (int i = 0; i < std::max(1, count); ++i) out.push_back(std::make_unique<net::io_context>(1));
        return out;
    }

    Impl(const ServerOptions& o, ScoresService& service)
        : options(o), shared{service}, loops(MakeLoops(o.Threads)), acceptor(*loops[0]), signals(*loops[0]),
          drainTimer(*loops[0])
    {
        if (!options.PlainHttp) {
            // Leaves TLS 1.2 and newer.
            tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                            ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
            beast::error_code ec;
            tls.use_certificate_chain_file(options.CertFile, ec);
            if (ec) throw std::runtime_error("cannot use the certificate " + options.CertFile + ": " + ec.message());
            tls.use_private_key_file(options.KeyFile, ssl::context::pem, ec);
            if (ec) throw std::runtime_error("cannot use the key " + options.KeyFile + ": " + ec.message());
        }
        beast::error_code ec;
        auto address = net::ip::make_address(options.Host, ec);
        if (ec) throw std::runtime_error("--listen needs a numeric address, not " + options.Host);
        tcp::endpoint endpoint(address, options.Port);
        acceptor.open(endpoint.protocol(), ec);
        // Each step runs only if the ones before it succeeded, so the single check at the end
        // reports the first failure.
        if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
        if (ec) throw std::runtime_error("cannot listen on " + options.Host + ":" + std::to_string(options.Port) + ": " + ec.message());
    }

    // One accept is pending at a time, and each completion starts the next. With 4 loops,
    // successive accepts use loops 0, 1, 2, 3 and 0 again.
    void Accept()
    {
        net::io_context& loop = *loops[nextLoop];
        nextLoop = (nextLoop + 1) % loops.size();
        acceptor.async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
            if (ec) {
                // Closing the acceptor for a drain also completes the pending accept with an
                // error; that must end the chain, while other errors retry.
                if (acceptor.is_open()) Accept();
                return;
            }
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::string peer = socket.remote_endpoint(ignored).address().to_string();
            if (options.PlainHttp)
                std::make_shared<Session<beast::tcp_stream>>(shared, std::move(peer), std::move(socket))->Start();
            else
                std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(shared, std::move(peer), std::move(socket), tls)
                    ->Start();
            Accept();
        });
    }

    // Runs on the first loop, whether it comes from a signal or from Drain, so it can touch the
    // acceptor and timer without a lock. The exchange makes a second call do nothing, so the first
    // deadline stands.
    void BeginDrain(double seconds)
    {
        if (shared.draining.exchange(true)) return;
        LogLine("draining: no new connections, finishing the requests in flight");
        beast::error_code ignored;
        acceptor.close(ignored);
        signals.cancel(ignored);
        drainDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
        WaitForDrain();
    }

    // Checks every 20 ms rather than being notified, so sessions only have to change a counter.
    // With a limit of 0 seconds the first check already stops the loops.
    void WaitForDrain()
    {
        if (shared.inFlight == 0 || std::chrono::steady_clock::now() >= drainDeadline) {
            for (auto& loop : loops) loop->stop(); // idle keep-alive connections are simply closed
            return;
        }
        drainTimer.expires_after(std::chrono::milliseconds(20));
        drainTimer.async_wait([this](beast::error_code) { WaitForDrain(); });
    }
};

HttpServer::HttpServer(const ServerOptions& options, ScoresService& service)
    : impl(std::make_unique<Impl>(options, service))
{
}

// Defined here because destroying the pointer needs the complete Impl type.
HttpServer::~HttpServer() = default;

unsigned short HttpServer::Port() const
{
    // Asks the socket rather than the options, so a configured port 0 gives the port actually
    // bound.
    beast::error_code ec;
    return impl->acceptor.local_endpoint(ec).port();
}

void HttpServer::Run(bool handleSignals)
{
    if (handleSignals) {
        impl->signals.add(SIGTERM);
        impl->signals.add(SIGINT);
        impl->signals.async_wait([this](beast::error_code ec, int) {
            // An error means that BeginDrain cancelled the wait, so a drain is already under way.
            if (!ec) impl->BeginDrain(10);
        });
    }
    impl->Accept();
    // Idle loops must not return before the drain stops them.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepAlive;
    for (auto& loop : impl->loops) keepAlive.push_back(net::make_work_guard(*loop));
    std::vector<std::thread> threads;
    // The calling thread runs loop 0 itself, so 4 loops need 3 extra threads.
    for (size_t i = 1; i < impl->loops.size(); ++i) threads.emplace_back([this, i] { impl->loops[i]->run(); });
    impl->loops[0]->run();
    for (auto& t : threads) t.join();
}

void HttpServer::Drain(double seconds)
{
    // Posted, so that it may be called from another thread; before Run it waits in the queue until
    // the loop starts.
    net::post(*impl->loops[0], [this, seconds] { impl->BeginDrain(seconds); });
}

} // namespace vantor::scores_server
