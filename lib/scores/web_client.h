#pragma once
// The small HTTPS client of the scores service: URLs from path segments and query parameters, GET
// and POST routines that hand the parsed answer to a callback, at most once.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/ordered_map.h"
#include "engine/routine/routine.h"
#include "lib/scores/average_score_data.h"
#include "lib/scores/backendless_config.h"
#include "lib/scores/web_request.h"

namespace spectrel::scores {

// What a callback receives: Data is none when the request failed or the answer did not parse.
template <typename T>
struct BackendlessResponse {
    std::optional<T> Data;
};

// Query parameters: each key holds one or more values; keys keep the order of first insertion.
class NameValueCollection {
public:
    void Add(const std::string& key, const std::string& value) { items[key].push_back(value); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    bool empty() const { return items.empty(); }

private:
    engine::OrderedMap<std::string, std::vector<std::string>> items;
};

// The URL escaping of query text: a space is "+", letters, digits and - _ . ~ ( ) * stay, every other
// UTF-8 byte is "%" and two lower-case hex digits.
std::string EscapeQueryText(const std::string& text);

class WebClient {
public:
    template <typename T>
    using BackendlessCallback = std::function<void(BackendlessResponse<T> callbackData)>;

    explicit WebClient(BackendlessConfig config) : backendlessConfig(std::move(config)) {}
    virtual ~WebClient() = default;

    // "https://" host "/" ApplicationKey "/" AccessKey "/" segments..., then "?" and the query when it has keys.
    std::string buildUrl(const std::vector<std::string>& newPaths, const NameValueCollection* queryParameters) const;
    static std::string toQueryString(const NameValueCollection& nameValueCollection);

    template <typename T>
    engine::Routine GetRequest(std::vector<std::string> newPaths, std::optional<NameValueCollection> queryParameters,
                               BackendlessCallback<T> callback)
    {
        auto request = WebRequest::Start(WebRequest::Method::Get,
                                         buildUrl(newPaths, queryParameters ? &*queryParameters : nullptr), std::string(),
                                         std::vector<std::string>(),
                                         backendlessConfig);
        // The frame owns the request; the wait holds a plain pointer (g++ 12 destroys the captures of a
        // lambda in a co_await operand twice).
        WebRequest* transfer = request.get();
        co_await engine::Wait::Until([transfer] { return transfer->Poll(); });
        Deliver<T>(*request, callback);
    }

    template <typename T>
    engine::Routine PostRequest(std::vector<std::string> newPaths, std::string json, BackendlessCallback<T> callback)
    {
        std::vector<std::string> headers{"Content-Type: application/json", "Accept: application/json"};
        auto request = WebRequest::Start(WebRequest::Method::Post, buildUrl(newPaths, nullptr), std::move(json),
                                         std::move(headers), backendlessConfig);
        // The frame owns the request; the wait holds a plain pointer (g++ 12 destroys the captures of a
        // lambda in a co_await operand twice).
        WebRequest* transfer = request.get();
        co_await engine::Wait::Until([transfer] { return transfer->Poll(); });
        Deliver<T>(*request, callback);
    }

protected:
    BackendlessConfig backendlessConfig;

private:
    template <typename T>
    static void Deliver(const WebRequest& request, const BackendlessCallback<T>& callback)
    {
        BackendlessResponse<T> response;
        if (request.NetworkError() || request.ResponseCode() >= 400) {
            engine::Log::Error("WebClient: " + request.Error());
            engine::Log::Error("WebClient: response code " + std::to_string(request.ResponseCode()));
        } else {
            response.Data = ParseAnswer<T>(request.Body());
            // A success status with an answer of the wrong shape tells nothing, like a failure.
            if (!response.Data) engine::Log::Error("WebClient: the answer is not the expected JSON");
        }
        if (callback) callback(std::move(response));
    }
};

} // namespace spectrel::scores
