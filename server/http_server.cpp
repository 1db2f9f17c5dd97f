#include "server/http_server.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/version.hpp>

#include <openssl/ssl.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/buffer_pool.h"
#include "server/log_limiter.h"
#include "server/tls_stream.h"

namespace vantor::scores_server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = net::ip::tcp;

namespace {
// TLS 1.2 only with forward-secret AEAD suites (Mozilla's "intermediate" list); TLS 1.3's are all so.
constexpr const char* Tls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
    "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384:DHE-RSA-CHACHA20-POLY1305";
// The averages change only at commits; a proxy or CDN may answer a fetch for a minute.
constexpr const char* FetchCacheControl = "public, max-age=60";

// Connections open, in all and per client address.
class ConnectionCounts {
public:
    bool TryOpen(const std::string& address, int maxTotal, int maxPerAddress)
    {
        std::lock_guard lock(mutex);
        if (total >= maxTotal) return false;
        int& mine = byAddress[address];
        if (mine >= maxPerAddress) {
            if (mine == 0) byAddress.erase(address);
            return false;
        }
        ++mine;
        ++total;
        return true;
    }
    void Close(const std::string& address)
    {
        std::lock_guard lock(mutex);
        --total;
        auto it = byAddress.find(address);
        if (it != byAddress.end() && --it->second <= 0) byAddress.erase(it);
    }

private:
    std::mutex mutex;
    int total = 0;
    std::unordered_map<std::string, int> byAddress;
};

struct Shared {
    ScoresService& service;
    const ServerOptions& options;
    Metrics* metrics;
    ConnectionCounts connections;
    std::atomic<int> inFlight{0};
    std::atomic<bool> draining{false};
};

std::string_view View(beast::string_view v)
{
    return {v.data(), v.size()};
}

std::string ETagOf(uint64_t tag)
{
    static const char hex[] = "0123456789abcdef";
    std::string text(18, '"');
    for (int i = 0; i < 16; ++i) text[size_t(16 - i)] = hex[(tag >> (4 * i)) & 15];
    return text;
}

// Parser errors that mean the client sent broken HTTP (answered 400), as opposed to a connection
// that closed or timed out (nothing to answer).
bool IsFramingError(const beast::error_code& ec)
{
    return ec.category() == beast::error_code(http::error::bad_target).category() && ec != http::error::end_of_stream &&
           ec != http::error::partial_message && ec != http::error::need_more && ec != http::error::need_buffer;
}

// A connection waiting for an answer that another thread prepares.
class Answerable {
public:
    virtual void Answered(Answer answer) = 0;

protected:
    ~Answerable() = default;
};

// Answers handed to one loop from other threads (the committer's, the database fetchers'). A batch of
// submits wakes each loop once, not once per submit, and the loop writes them all in one go; the
// committer only appends to a vector that keeps its capacity.
class AnswerBox {
public:
    explicit AnswerBox(net::io_context& l) : loop(l) {}

    bool OnLoop() const { return loop.get_executor().running_in_this_thread(); }

    void Add(std::shared_ptr<Answerable> to, Answer answer)
    {
        bool first;
        {
            std::lock_guard lock(mutex);
            first = items.empty();
            items.push_back({std::move(to), std::move(answer)});
        }
        if (first) net::post(loop, [this] { Drain(); });
    }

private:
    struct Item {
        std::shared_ptr<Answerable> to;
        Answer answer;
    };

    // On the loop; one at a time, so `draining` is the loop's own.
    void Drain()
    {
        {
            std::lock_guard lock(mutex);
            std::swap(items, draining);
        }
        for (Item& item : draining) item.to->Answered(std::move(item.answer));
        draining.clear();
    }

    net::io_context& loop;
    std::mutex mutex;
    std::vector<Item> items;
    std::vector<Item> draining;
};

// One connection: read a request, answer it, repeat while the client keeps the connection alive.
template <typename Stream>
class Session final : public Answerable, public std::enable_shared_from_this<Session<Stream>> {
public:
    template <typename... Args>
    Session(Shared& s, AnswerBox& b, std::string peerAddress, Args&&... args)
        : shared(s), box(b), peer(std::move(peerAddress)), client(peer), stream(std::forward<Args>(args)...)
    {
        if (shared.metrics) ++shared.metrics->OpenConnections;
    }
    ~Session()
    {
        shared.connections.Close(peer);
        if (shared.metrics) --shared.metrics->OpenConnections;
    }

    void Start()
    {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            net::dispatch(stream.get_executor(), [self = this->shared_from_this()] { self->Read(); });
        } else {
            ExpiresAfter(std::chrono::seconds(shared.options.IdleTimeoutSeconds));
            stream.async_handshake([self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) self->Read();
            });
        }
    }

private:
    void Read()
    {
        parser.emplace();
        parser->body_limit(MaxBodyBytes);
        parser->header_limit(16 * 1024);
        // An idle connection keeps a small read buffer at most; letting go of that one too would cost
        // an allocation at every request.
        if (buffer.size() == 0 && buffer.capacity() > 2048) buffer.shrink_to_fit();
        ExpiresAfter(std::chrono::seconds(shared.options.IdleTimeoutSeconds));
        http::async_read(stream, buffer, *parser, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            self->OnRead(ec);
        });
    }

    void OnRead(beast::error_code ec)
    {
        started = std::chrono::steady_clock::now();
        method = View(parser->get().method_string());
        // Refused before the service sees them.
        if (ec == http::error::body_limit)
            return Reply(Refused(413, "the body is larger than 16 KiB"), false);
        if (ec == http::error::header_limit)
            return Reply(Refused(431, "the request head is too large"), false);
        if (ec && IsFramingError(ec))
            return Reply(Refused(400, "broken HTTP framing: " + ec.message()), false);
        if (ec) return Close(); // closed or timed out: nothing to answer
        auto& req = parser->get();
        keepAlive = req.keep_alive() && !shared.draining;
        version = req.version();
        origin = AllowedOrigin(req[http::field::origin]);
        ifNoneMatch = std::string(View(req[http::field::if_none_match]));
        ++shared.inFlight;
        counted = true;
        if (req.method() == http::verb::options) return Preflight();
        if (shared.options.TrustProxy) ClientFromProxy(View(req["X-Real-IP"]));
        Request request{View(req.method_string()), View(req.target()), req.body(), client};
        // The callback holds only a pointer (no allocation); the connection keeps itself alive meanwhile.
        waiting = this->shared_from_this();
        shared.service.Handle(request, [this](Answer answer) {
            // Ready on this loop (a fetch from memory, a refusal): written at once. A submit answers
            // from the committer thread: through the loop's box.
            if (box.OnLoop()) return Answered(std::move(answer));
            box.Add(std::move(waiting), std::move(answer));
        });
    }

    void Answered(Answer answer) override
    {
        const std::shared_ptr<Session> self = std::move(waiting);
        Reply(std::move(answer), keepAlive);
    }

    // The address the proxy says it serves; a value that is not an address is ignored.
    void ClientFromProxy(std::string_view given)
    {
        const bool address = !given.empty() && given.size() <= 45 &&
                             given.find_first_not_of("0123456789abcdefABCDEF.:") == std::string_view::npos;
        client = address ? std::string(given) : peer;
    }

    static Answer Refused(int status, std::string reason)
    {
        Answer a;
        a.Status = status;
        a.Body = "{\"error\":\"" + reason + "\"}";
        a.Reason = std::move(reason);
        return a;
    }

    // The value for Access-Control-Allow-Origin; empty when the origin is not one of ours.
    std::string AllowedOrigin(beast::string_view given) const
    {
        for (const std::string& allowed : shared.options.AllowOrigins) {
            if (allowed == "*") return "*";
            if (!given.empty() && View(given) == allowed) return allowed;
        }
        return {};
    }

    void Preflight()
    {
        Answer a;
        a.Status = 204;
        a.Kind = RouteKind::Preflight;
        a.ContentType = {};
        Write(std::move(a), keepAlive, true);
    }

    void Reply(Answer answer, bool keep) { Write(std::move(answer), keep, false); }

    // The head and the body in one buffer, written in one go: one TLS record for most answers.
    void Write(Answer answer, bool keep, bool preflight)
    {
        const std::string tag = answer.Cacheable && answer.Status == 200 ? ETagOf(answer.Tag) : std::string();
        if (!tag.empty() && !ifNoneMatch.empty() && ifNoneMatch.find(tag) != std::string::npos) {
            answer.Status = 304;
            answer.Body.clear();
        }
        out = BufferPool::Take();
        out.reserve(320 + answer.Body.size());
        out += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
        AppendNumber(out, answer.Status);
        out += ' ';
        out += View(http::obsolete_reason(http::status(answer.Status)));
        out += "\r\nServer: vantor-scores\r\n";
        if (!answer.ContentType.empty()) Field(out, "Content-Type", answer.ContentType);
        if (!origin.empty()) {
            Field(out, "Access-Control-Allow-Origin", origin);
            if (preflight) {
                out += "Access-Control-Allow-Methods: GET, POST\r\nAccess-Control-Allow-Headers: Content-Type\r\n"
                       "Access-Control-Max-Age: 86400\r\n";
            }
        }
        if (!shared.options.AllowOrigins.empty() && origin != "*") out += "Vary: Origin\r\n";
        if (!tag.empty()) {
            Field(out, "Cache-Control", FetchCacheControl);
            Field(out, "ETag", tag);
        } else {
            out += "Cache-Control: no-store\r\n";
        }
        if (version == 10 && keep) out += "Connection: keep-alive\r\n";
        if (version != 10 && !keep) out += "Connection: close\r\n";
        // Neither a 204 nor a 304 says a length: neither has a body.
        if (answer.Status != 204 && answer.Status != 304) {
            out += "Content-Length: ";
            AppendNumber(out, long(answer.Body.size()));
            out += "\r\n";
        }
        out += "\r\n";
        out += answer.Body;
        LogRequest(answer);
        BufferPool::GiveBack(std::move(answer.Body));
        if (!counted) { // refused before it counted as in flight
            ++shared.inFlight;
            counted = true;
        }
        net::async_write(stream, net::buffer(out), [self = this->shared_from_this(), keep](beast::error_code ec, size_t) {
            // A request counts as in flight until its answer is written, so a drain never cuts one off.
            if (self->counted) {
                self->counted = false;
                --self->shared.inFlight;
            }
            BufferPool::GiveBack(std::move(self->out)); // an idle connection keeps no answer
            self->out = std::string();
            if (ec || !keep) return self->Close();
            self->Read();
        });
    }

    static void Field(std::string& to, std::string_view name, std::string_view value)
    {
        to += name;
        to += ": ";
        to += value;
        to += "\r\n";
    }

    static void AppendNumber(std::string& to, long value)
    {
        char digits[24];
        to.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }

    // One line per request, key=value; the target is never logged, as the path holds the keys.
    void LogRequest(const Answer& answer)
    {
        if (shared.metrics) shared.metrics->CountRequest(answer.Kind, answer.Status);
        const bool refused = answer.Status >= 400;
        const LogKind kind = answer.Status >= 500 ? LogKind::StorageFailure : refused ? LogKind::Refused : LogKind::Served;
        if (!LogWanted(kind)) return;
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        std::string line = std::string(refused ? "refused" : "served") + " status=" + std::to_string(answer.Status) +
                           " method=" + std::string(method.substr(0, 16)) + " route=" + RouteName(answer.Kind) +
                           " peer=" + client + " bytes=" + std::to_string(answer.Body.size()) +
                           " us=" + std::to_string(micros);
        if (refused) line += " reason=\"" + answer.Reason + "\"";
        LogTaken(kind, line);
    }

    void ExpiresAfter(std::chrono::steady_clock::duration after)
    {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>)
            stream.expires_after(after);
        else
            stream.ExpiresAfter(after);
    }

    void Close()
    {
        beast::error_code ignored;
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        } else {
            ExpiresAfter(std::chrono::seconds(2));
            stream.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        }
    }

    Shared& shared;
    AnswerBox& box; // of the connection's loop
    std::string peer;   // the connection's address, for its caps
    std::string client; // the request's, for the rate limit and the log
    Stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    std::string out; // the answer being written
    std::shared_ptr<Session> waiting; // this connection, while the service prepares its answer
    std::chrono::steady_clock::time_point started;
    std::string_view method;
    std::string origin;
    std::string ifNoneMatch;
    bool keepAlive = false;
    bool counted = false;
    unsigned version = 11;
};
} // namespace

struct HttpServer::Impl {
    ServerOptions options;
    Shared shared;
    // One event loop per thread, each without locks: connections are dealt out in turn, and a
    // connection stays on its loop for its whole life.
    std::vector<std::unique_ptr<net::io_context>> loops;
    std::vector<std::unique_ptr<AnswerBox>> boxes; // one per loop; gone before the loops
    size_t nextLoop = 0;
    ssl::context tls{ssl::context::tls_server};
    tcp::acceptor acceptor;
    net::signal_set signals;
    net::steady_timer drainTimer;
    net::steady_timer acceptRetry;
    std::chrono::steady_clock::time_point drainDeadline;

    static std::vector<std::unique_ptr<net::io_context>> MakeLoops(int count)
    {
        std::vector<std::unique_ptr<net::io_context>> out;
        // A count of zero or less still gives one loop, which the acceptor relies on. The argument
        // 1 tells Asio that a single thread will run it.
        for (int i = 0; i < std::max(1, count); ++i) out.push_back(std::make_unique<net::io_context>(1));
        return out;
    }

    // Raises the descriptor limit as far as allowed, and keeps the connection limit under it, with
    // room for the database and the log: a full table would make every accept fail.
    static int LimitConnections(int wanted)
    {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
        if (limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
            ::getrlimit(RLIMIT_NOFILE, &limit);
        }
        const long long room = limit.rlim_cur == RLIM_INFINITY ? wanted : (long long)(limit.rlim_cur) - 64;
        return int(std::max(1LL, std::min<long long>(wanted, room)));
    }

    Impl(const ServerOptions& o, ScoresService& service, Metrics* metrics)
        : options(o), shared{service, options, metrics}, loops(MakeLoops(o.Threads)), acceptor(*loops[0]),
          signals(*loops[0]), drainTimer(*loops[0]), acceptRetry(*loops[0])
    {
        options.MaxConnections = LimitConnections(options.MaxConnections);
        for (auto& loop : loops) boxes.push_back(std::make_unique<AnswerBox>(*loop));
        if (!options.PlainHttp) {
            // OpenSSL writes the socket with write(): an answer to a client that has gone must be an
            // EPIPE for that connection, not a SIGPIPE that ends the server.
            std::signal(SIGPIPE, SIG_IGN);
            tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                            ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | SSL_OP_NO_COMPRESSION |
                            SSL_OP_CIPHER_SERVER_PREFERENCE);
            SSL_CTX_set_cipher_list(tls.native_handle(), Tls12Ciphers);
            // OpenSSL frees a connection's record buffers while it has nothing to read or write.
            SSL_CTX_set_mode(tls.native_handle(), SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
            SSL_CTX_set_options(tls.native_handle(), SSL_OP_NO_RENEGOTIATION);
            // Whole records in one read where the socket has them: half the reads of header, then body.
            SSL_CTX_set_read_ahead(tls.native_handle(), 1);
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
        if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
        if (ec) throw std::runtime_error("cannot listen on " + options.Host + ":" + std::to_string(options.Port) + ": " + ec.message());
    }

    void Accept()
    {
        const size_t at = nextLoop;
        nextLoop = (nextLoop + 1) % loops.size();
        acceptor.async_accept(*loops[at], [this, at](beast::error_code ec, tcp::socket socket) {
            if (ec) {
                if (!acceptor.is_open()) return;
                if (ec == net::error::no_descriptors || ec == net::error::no_buffer_space || ec == net::error::no_memory ||
                    ec.value() == ENFILE) {
                    // Retrying at once would spin: the table stays full until a connection closes.
                    LogLimited(LogKind::Connection, "accept failed: " + ec.message() + "; waiting 50 ms");
                    acceptRetry.expires_after(std::chrono::milliseconds(50));
                    acceptRetry.async_wait([this](beast::error_code) {
                        if (acceptor.is_open()) Accept();
                    });
                    return;
                }
                Accept();
                return;
            }
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::string peer = socket.remote_endpoint(ignored).address().to_string();
            if (!shared.connections.TryOpen(peer, options.MaxConnections, options.MaxPerAddress)) {
                if (shared.metrics) ++shared.metrics->RefusedConnections;
                LogLimited(LogKind::Connection, "refused a connection from " + peer + ": too many open");
                socket.close(ignored);
                Accept();
                return;
            }
            if (options.PlainHttp)
                std::make_shared<Session<beast::tcp_stream>>(shared, *boxes[at], std::move(peer), std::move(socket))->Start();
            else
                std::make_shared<Session<TlsStream>>(shared, *boxes[at], std::move(peer), std::move(socket),
                                                     tls.native_handle())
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

HttpServer::HttpServer(const ServerOptions& options, ScoresService& service, Metrics* metrics)
    : impl(std::make_unique<Impl>(options, service, metrics))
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

int HttpServer::MaxConnections() const
{
    return impl->options.MaxConnections;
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
