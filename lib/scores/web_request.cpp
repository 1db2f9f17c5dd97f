#include "lib/scores/web_request.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <unordered_set>

#include "engine/core/project_version.h"
#include "engine/core/time.h"

namespace spectrel::scores {

struct WebRequest::Impl {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string sendBody;
    size_t maxBytes = 0;
    bool overLimit = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string caFile;
    bool waiting = false; // for its trusted certificates, not yet on the multi handle
};

namespace {

// The certificates a request is checked against: the system's bundle (where libcurl looks for it)
// and the configured extra file. Parsing the bundle takes tens of milliseconds, more than a frame
// can give, so it is read once, on a thread of its own, and shared by every request.
struct TrustStore {
    X509_STORE* Store = nullptr; // none when it could not be read
    std::string Error;
};

TrustStore LoadTrustStore(std::string caFile)
{
    TrustStore result;
    X509_STORE* store = X509_STORE_new();
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    bool system = false;
    if (curl->cainfo && X509_STORE_load_file(store, curl->cainfo) == 1) system = true;
    if (curl->capath && X509_STORE_load_path(store, curl->capath) == 1) system = true;
    if (!system) X509_STORE_set_default_paths(store);
    if (!caFile.empty() && X509_STORE_load_file(store, caFile.c_str()) != 1) {
        X509_STORE_free(store);
        result.Error = "the certificate file could not be read";
        return result;
    }
    result.Store = store;
    return result;
}

// Hands the loaded store to the connection's TLS context (which takes its own reference).
CURLcode InstallTrustStore(CURL*, void* sslContext, void* store)
{
    if (!store) return CURLE_SSL_CACERT_BADFILE;
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
    return CURLE_OK;
}

} // namespace

// The one multi handle every request shares; lives on the main thread only.
struct WebPump {
    CURLM* multi = nullptr;
    int lastFrame = -1;
    std::unordered_set<WebRequest*> running; // every transfer not yet done, waiting ones included
    std::vector<WebRequest*> waiting;        // in order, until their certificates are read
    std::map<std::string, std::shared_future<TrustStore>> stores; // by extra certificate file

    // Never destroyed: requests owned by static objects may end after static destruction began.
    static WebPump& Get()
    {
        static WebPump* pump = new WebPump();
        return *pump;
    }

    WebPump()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }

    // The store for `caFile` once read (then `ready`); the first request asking starts reading it.
    const TrustStore* StoreFor(const std::string& caFile)
    {
        auto it = stores.find(caFile);
        if (it == stores.end()) {
            // OpenSSL tears itself down at exit: a read still running then must finish first (this
            // handler, registered after OpenSSL's, runs before it).
            static const bool waitsAtExit = std::atexit([] {
                for (auto& [file, loading] : Get().stores) loading.wait();
            }) == 0;
            (void)waitsAtExit;
            it = stores.emplace(caFile, std::async(std::launch::async, LoadTrustStore, caFile).share()).first;
        }
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
        return &it->second.get();
    }

    // Puts the waiting transfers whose certificates are read on the multi handle, in order.
    void StartWaiting()
    {
        for (auto it = waiting.begin(); it != waiting.end();) {
            WebRequest& request = **it;
            const TrustStore* trust = StoreFor(request.impl->caFile);
            if (!trust) {
                ++it;
                continue;
            }
            it = waiting.erase(it);
            request.impl->waiting = false;
            if (!trust->Store) {
                Fail(request, trust->Error);
                continue;
            }
            curl_easy_setopt(request.impl->easy, CURLOPT_SSL_CTX_DATA, trust->Store);
            if (curl_multi_add_handle(multi, request.impl->easy) != CURLM_OK) Fail(request, "the request could not be started");
        }
    }

    void Fail(WebRequest& request, const std::string& error)
    {
        running.erase(&request);
        request.done = true;
        request.networkError = true;
        request.error = error;
    }

    void Perform()
    {
        if (engine::Time::frameCount == lastFrame || running.empty()) return;
        lastFrame = engine::Time::frameCount;
        if (!waiting.empty()) StartWaiting();
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            WebRequest* request = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
            if (request && running.count(request)) Finish(*request, message->data.result);
        }
    }

    void Finish(WebRequest& request, CURLcode result)
    {
        running.erase(&request);
        curl_multi_remove_handle(multi, request.impl->easy);
        request.done = true;
        // Read on failure too, so a transfer cut off midway can have both a status and
        // networkError.
        curl_easy_getinfo(request.impl->easy, CURLINFO_RESPONSE_CODE, &request.responseCode);
        if (result != CURLE_OK) {
            request.networkError = true;
            // The limit can trip in two places: the write callback counts bytes as they arrive,
            // and libcurl stops by itself when the announced size is too large. For other failures
            // the detailed text in the buffer is preferred to the generic one.
            const bool tooLarge = request.impl->overLimit || result == CURLE_FILESIZE_EXCEEDED;
            request.error = tooLarge ? std::string("the answer is larger than allowed")
                            : request.impl->errorBuffer[0] ? std::string(request.impl->errorBuffer)
                                                            : std::string(curl_easy_strerror(result));
        } else if (request.responseCode >= 400) {
            // A status of 400 or more is a completed transfer for libcurl, so networkError stays
            // false and the body is kept.
            request.error = "HTTP error status";
        }
    }
};


WebRequest::WebRequest() : impl(std::make_unique<Impl>()) {}

WebRequest::~WebRequest()
{
    WebPump& pump = WebPump::Get();
    if (impl->easy) {
        if (impl->waiting) pump.waiting.erase(std::find(pump.waiting.begin(), pump.waiting.end(), this));
        if (pump.running.erase(this) && !impl->waiting) curl_multi_remove_handle(pump.multi, impl->easy);
        curl_easy_cleanup(impl->easy);
    }
    curl_slist_free_all(impl->headers);
}

const std::string& UserAgent()
{
    static const std::string agent = std::string("Vantor/") + engine::ProjectVersion;
    return agent;
}

std::shared_ptr<WebRequest> WebRequest::Start(Method method, const std::string& url, std::string sendBody,
                                              std::vector<std::string> headers, const BackendlessConfig& config)
{
    WebPump& pump = WebPump::Get();
    std::shared_ptr<WebRequest> request(new WebRequest());
    Impl& impl = *request->impl;
    impl.easy = curl_easy_init();
    if (!impl.easy || !pump.multi) {
        request->done = true;
        request->networkError = true;
        request->error = "no HTTP client available";
        return request;
    }
    CURL* easy = impl.easy;
    impl.sendBody = std::move(sendBody);
    impl.maxBytes = config.MaxAnswerBytes;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, UserAgent().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    // The peer is always checked; a self-hosted server brings its own CA file.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The certificates come from the shared store (read off the frame), not from the system's bundle
    // read again for every connection. The extra file is still named: libcurl only reuses a kept-alive
    // connection for a request that trusts the same (reading that small file costs nothing).
    curl_easy_setopt(easy, CURLOPT_CAINFO, config.CaFile.empty() ? nullptr : config.CaFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, InstallTrustStore);
#if LIBCURL_VERSION_NUM >= 0x075700
    // libcurl's own store cache would hand every connection the first one's store, whatever its file.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
#endif
    impl.caFile = config.CaFile;
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, config.ConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, config.TimeoutMs);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(config.MaxAnswerBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* self = static_cast<WebRequest*>(user);
        const size_t n = size * count;
        if (self->body.size() + n > self->impl->maxBytes) {
            self->impl->overLimit = true;
            return 0; // ends the transfer with a write error
        }
        self->body.append(data, n);
        return n;
    });
    if (method == Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, impl.sendBody.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(impl.sendBody.size()));
    }
    for (const std::string& header : headers) impl.headers = curl_slist_append(impl.headers, header.c_str());
    if (impl.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, impl.headers);
    pump.running.insert(request.get());
    impl.waiting = true;
    pump.waiting.push_back(request.get());
    pump.StartWaiting(); // at once when the certificates are already read
    return request;
}

bool WebRequest::Poll()
{
    if (!done) WebPump::Get().Perform();
    return done;
}

int WebRequest::InFlight()
{
    return int(WebPump::Get().running.size());
}

} // namespace spectrel::scores
