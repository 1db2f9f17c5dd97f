#include "lib/scores/web_request.h"

#include <curl/curl.h>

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
};

// The one multi handle every request shares; lives on the main thread only.
struct WebPump {
    CURLM* multi = nullptr;
    int lastFrame = -1;
    std::unordered_set<WebRequest*> running;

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

    void Perform()
    {
        if (engine::Time::frameCount == lastFrame || running.empty()) return;
        lastFrame = engine::Time::frameCount;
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
        curl_easy_getinfo(request.impl->easy, CURLINFO_RESPONSE_CODE, &request.responseCode);
        if (result != CURLE_OK) {
            request.networkError = true;
            const bool tooLarge = request.impl->overLimit || result == CURLE_FILESIZE_EXCEEDED;
            request.error = tooLarge ? std::string("the answer is larger than allowed")
                            : request.impl->errorBuffer[0] ? std::string(request.impl->errorBuffer)
                                                            : std::string(curl_easy_strerror(result));
        } else if (request.responseCode >= 400) {
            request.error = "HTTP error status";
        }
    }
};


WebRequest::WebRequest() : impl(std::make_unique<Impl>()) {}

WebRequest::~WebRequest()
{
    WebPump& pump = WebPump::Get();
    if (impl->easy) {
        if (pump.running.erase(this)) curl_multi_remove_handle(pump.multi, impl->easy);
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
    if (!config.CaFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, config.CaFile.c_str());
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
    if (curl_multi_add_handle(pump.multi, easy) != CURLM_OK) {
        request->done = true;
        request->networkError = true;
        request->error = "the request could not be started";
        return request;
    }
    pump.running.insert(request.get());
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
