/*
 * Implements WebRequest on the browser's fetch through Emscripten. Start registers the request in
 * the running set and gives fetch a pointer to it; the browser then drives the transfer, and
 * Finish, the callback for success and failure alike, stores the outcome and closes the fetch.
 * Poll therefore only reads the done flag and advances nothing. Membership in the running set
 * tells Finish whether the request still wants the outcome.
 */
#include "lib/scores/web_request.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <unordered_set>

namespace spectrel::scores {

// The browser's fetch runs the transfer; its callbacks come between frames, on the main thread.
struct WebRequest::Impl {
    emscripten_fetch_t* fetch = nullptr;
    std::string sendBody;
    std::vector<std::string> headerStrings;
    std::vector<const char*> headerList; // fetch's view of headerStrings, alive as long as the transfer
    size_t maxBytes = 0;
};

struct WebPump {
    std::unordered_set<WebRequest*> running;

    // Never destroyed: requests owned by static objects may end after static destruction began.
    static WebPump& Get()
    {
        static WebPump* pump = new WebPump();
        return *pump;
    }

    static void Finish(emscripten_fetch_t* fetch)
    {
        auto* request = static_cast<WebRequest*>(fetch->userData);
        // The destructor may already have let go of this fetch; its outcome is then dropped.
        if (!request || !Get().running.erase(request)) {
            emscripten_fetch_close(fetch);
            return;
        }
        // Cleared before the close below, so the destructor does not close the same fetch again.
        request->impl->fetch = nullptr;
        request->done = true;
        request->responseCode = fetch->status;
        // Status 0 means that no HTTP answer came, for example after a failed connection.
        if (fetch->status == 0) {
            request->networkError = true;
            // The size is tested once the answer is in memory. Exactly maxBytes is accepted; one
            // byte more counts as a network error even with status 200, and the body stays empty.
            request->error = "no answer from the server (" + std::string(fetch->statusText) + ")";
        } else if (fetch->numBytes > request->impl->maxBytes) {
            request->networkError = true;
            request->error = "the answer is larger than allowed";
        } else {
            // Copied because closing the fetch frees its data.
            request->body.assign(fetch->data, size_t(fetch->numBytes));
            if (fetch->status >= 400) request->error = "HTTP error status";
        }
        emscripten_fetch_close(fetch);
    }
};

WebRequest::WebRequest() : impl(std::make_unique<Impl>()) {}

WebRequest::~WebRequest()
{
    if (impl->fetch && WebPump::Get().running.erase(this)) {
        // Closing a running fetch can call onerror, which must not reach a request that is being
        // destroyed.
        impl->fetch->userData = nullptr;
        emscripten_fetch_close(impl->fetch); // aborts the transfer
    }
}

std::shared_ptr<WebRequest> WebRequest::Start(Method method, const std::string& url, std::string sendBody,
                                              std::vector<std::string> headers, const BackendlessConfig& config)
{
    std::shared_ptr<WebRequest> request(new WebRequest());
    Impl& impl = *request->impl;
    impl.sendBody = std::move(sendBody);
    impl.maxBytes = config.MaxAnswerBytes;
    // "Name: value" lines as fetch's flat name, value list.
    for (const std::string& header : headers) {
        // "Accept: application/json" becomes "Accept" and "application/json"; a line without a
        // colon is skipped, and "Accept:" gets an empty value.
        const size_t colon = header.find(':');
        if (colon == std::string::npos) continue;
        const size_t value = header.find_first_not_of(' ', colon + 1);
        impl.headerStrings.push_back(header.substr(0, colon));
        impl.headerStrings.push_back(value == std::string::npos ? "" : header.substr(value));
    }
    // Pointers are taken only after the last string is added, since growing headerStrings could
    // move the strings and leave earlier pointers dangling. The null entry ends the list.
    for (const std::string& s : impl.headerStrings) impl.headerList.push_back(s.c_str());
    impl.headerList.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, method == Method::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // CaFile and ConnectTimeoutMs are not used here: the browser makes the connection and checks
    // certificates itself.
    attr.timeoutMSecs = unsigned(config.TimeoutMs);
    attr.requestHeaders = impl.headerList.data();
    if (method == Method::Post) {
        attr.requestData = impl.sendBody.data();
        attr.requestDataSize = impl.sendBody.size();
    }
    attr.userData = request.get();
    attr.onsuccess = WebPump::Finish;
    attr.onerror = WebPump::Finish;
    // Registered before the fetch starts, so that even an early callback finds the request.
    WebPump::Get().running.insert(request.get());
    impl.fetch = emscripten_fetch(&attr, url.c_str());
    if (!impl.fetch) {
        // With no fetch there is no callback to finish the request, so it is finished here;
        // otherwise Poll would stay false forever.
        WebPump::Get().running.erase(request.get());
        request->done = true;
        request->networkError = true;
        request->error = "the request could not be started";
    }
    return request;
}

bool WebRequest::Poll() { return done; }

int WebRequest::InFlight() { return int(WebPump::Get().running.size()); }

} // namespace spectrel::scores
