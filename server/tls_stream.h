#pragma once
// A TLS connection on a socket that OpenSSL reads and writes itself: no copies through memory
// buffers, and with SSL_MODE_RELEASE_BUFFERS an idle connection holds no record buffers (Asio's own
// TLS stream keeps four of 17 KiB each). Asio only says when the socket is ready again. One read and
// one write may not run at once: the connection reads a request, then writes its answer.
#include <boost/asio/compose.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <chrono>
#include <memory>
#include <type_traits>

namespace vantor::scores_server {

class TlsStream {
public:
    using executor_type = boost::asio::ip::tcp::socket::executor_type;

    // `context` must outlive the stream.
    TlsStream(boost::asio::ip::tcp::socket socket, SSL_CTX* context)
        : socket(std::move(socket)), timer(this->socket.get_executor()), ssl(SSL_new(context))
    {
        boost::system::error_code ignored;
        this->socket.non_blocking(true, ignored);
        if (ssl) {
            SSL_set_fd(ssl, int(this->socket.native_handle()));
            SSL_set_accept_state(ssl);
        }
    }
    ~TlsStream()
    {
        if (ssl) SSL_free(ssl);
    }
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    executor_type get_executor() { return socket.get_executor(); }
    boost::asio::ip::tcp::socket& Socket() { return socket; }

    // Operations still running or started after this fail with beast::error::timeout, as with
    // Beast's own streams. A later deadline only moves a time: the timer, when it fires early, waits
    // again for the rest, so a busy connection does not re-arm it at every request.
    void ExpiresAfter(std::chrono::steady_clock::duration after)
    {
        timedOut = false;
        deadline = std::chrono::steady_clock::now() + after;
        if (!timerSet || timer.expiry() > deadline) Arm();
    }

    template <typename Token>
    auto async_handshake(Token&& token)
    {
        return Run<void(boost::system::error_code)>([](SSL* s, size_t&) { return SSL_do_handshake(s); }, std::forward<Token>(token));
    }

    template <typename Buffers, typename Token>
    auto async_read_some(const Buffers& buffers, Token&& token)
    {
        const boost::asio::mutable_buffer into = First<boost::asio::mutable_buffer>(buffers);
        return Run<void(boost::system::error_code, size_t)>(
            [into](SSL* s, size_t& done) { return into.size() ? SSL_read_ex(s, into.data(), into.size(), &done) : 1; },
            std::forward<Token>(token));
    }

    template <typename Buffers, typename Token>
    auto async_write_some(const Buffers& buffers, Token&& token)
    {
        const boost::asio::const_buffer from = First<boost::asio::const_buffer>(buffers);
        return Run<void(boost::system::error_code, size_t)>(
            [from](SSL* s, size_t& done) { return from.size() ? SSL_write_ex(s, from.data(), from.size(), &done) : 1; },
            std::forward<Token>(token));
    }

    // Sends close_notify (without waiting for the client's) and ends the sending side.
    template <typename Token>
    auto async_shutdown(Token&& token)
    {
        return Run<void(boost::system::error_code)>(
            [this](SSL* s, size_t&) {
                const int sent = broken || !SSL_is_init_finished(s) ? 1 : SSL_shutdown(s);
                if (sent >= 0) {
                    boost::system::error_code ignored;
                    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
                    return 1;
                }
                return sent;
            },
            std::forward<Token>(token));
    }

private:
    template <typename Buffer, typename Buffers>
    static Buffer First(const Buffers& buffers)
    {
        for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers); ++it)
            if (Buffer b(*it); b.size()) return b;
        return {};
    }

    // Calls `call` until it succeeds, waiting for the socket when OpenSSL asks. A call that succeeds
    // at once completes through the loop, never inside the initiating function.
    template <typename Signature, typename Call, typename Token>
    auto Run(Call call, Token&& token)
    {
        constexpr bool sized = std::is_same_v<Signature, void(boost::system::error_code, size_t)>;
        return boost::asio::async_compose<Token, Signature>(Op<Call, sized>{*this, call}, token, socket);
    }

    template <typename Call, bool Sized>
    struct Op {
        TlsStream& tls;
        Call call;
        enum { Starting, Waiting, Finishing } state = Starting;
        boost::system::error_code result;
        size_t done = 0;

        template <typename Self>
        void operator()(Self& self, boost::system::error_code waited = {})
        {
            if (state == Finishing) return Complete(self);
            if (waited || tls.timedOut) {
                result = tls.timedOut ? boost::system::error_code(boost::beast::error::timeout) : waited;
                return Complete(self);
            }
            ERR_clear_error();
            const int r = tls.ssl ? call(tls.ssl, done) : -1;
            if (r > 0) return Finish(self);
            const int error = tls.ssl ? SSL_get_error(tls.ssl, r) : SSL_ERROR_SSL;
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                state = Waiting;
                tls.socket.async_wait(error == SSL_ERROR_WANT_READ ? boost::asio::ip::tcp::socket::wait_read
                                                                   : boost::asio::ip::tcp::socket::wait_write,
                                      std::move(self));
                return;
            }
            tls.broken = error != SSL_ERROR_ZERO_RETURN;
            if (error == SSL_ERROR_ZERO_RETURN) {
                result = boost::asio::error::eof; // the client's close_notify
            } else if (const unsigned long code = ERR_get_error()) {
                result = boost::system::error_code(int(code), boost::asio::error::get_ssl_category());
            } else if (error == SSL_ERROR_SYSCALL && errno != 0 && r < 0) {
                result = boost::system::error_code(errno, boost::system::system_category());
            } else {
                result = boost::asio::ssl::error::stream_truncated; // closed without close_notify
            }
            Finish(self);
        }

        template <typename Self>
        void Finish(Self& self)
        {
            if (state == Waiting) return Complete(self);
            state = Finishing;
            boost::asio::post(tls.socket.get_executor(), std::move(self));
        }

        template <typename Self>
        void Complete(Self& self)
        {
            if constexpr (Sized)
                self.complete(result, result ? 0 : done);
            else
                self.complete(result);
        }
    };

    void Arm()
    {
        timerSet = true;
        timer.expires_at(deadline);
        timer.async_wait([alive = std::weak_ptr<TlsStream*>(self)](boost::system::error_code ec) {
            if (ec) return; // cancelled by an earlier deadline, or the stream is gone
            auto me = alive.lock();
            if (!me) return;
            TlsStream& tls = **me;
            if (std::chrono::steady_clock::now() < tls.deadline) return tls.Arm();
            tls.timerSet = false;
            tls.timedOut = true;
            boost::system::error_code ignored;
            tls.socket.cancel(ignored);
        });
    }

    boost::asio::ip::tcp::socket socket;
    boost::asio::steady_timer timer;
    SSL* ssl;
    // The timer's handler may run after the stream is gone; it finds out through this.
    std::shared_ptr<TlsStream*> self = std::make_shared<TlsStream*>(this);
    std::chrono::steady_clock::time_point deadline;
    bool timerSet = false;
    bool timedOut = false;
    bool broken = false; // after a fatal error no close_notify may be sent
};

} // namespace vantor::scores_server
