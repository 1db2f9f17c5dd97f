#pragma once
// One HTTPS transfer on the shared libcurl multi handle. Transfers run in the background; the
// multi handle is advanced at most once per frame, by the first request asked about in that frame.
#include <memory>
#include <string>
#include <vector>

#include "lib/scores/backendless_config.h"

namespace spectrel::scores {

// How the scores client names itself to the server: "Vantor/" and the game's version. (A browser
// sends its own; pages may not set this header.)
const std::string& UserAgent();

class WebRequest {
public:
    enum class Method { Get, Post };

    // Starts the transfer at once; a request that cannot even be set up is done, with an error.
    static std::shared_ptr<WebRequest> Start(Method method, const std::string& url, std::string body,
                                             std::vector<std::string> headers, const BackendlessConfig& config);
    ~WebRequest(); // cancels a transfer still running

    // Advances the transfers (once per frame) and tells whether this one has finished.
    bool Poll();
    bool IsDone() const { return done; }

    bool NetworkError() const { return networkError; } // no HTTP answer, or the answer was cut off
    long ResponseCode() const { return responseCode; }
    const std::string& Error() const { return error; } // what went wrong, without the URL
    const std::string& Body() const { return body; }

    // Transfers still running (for tests).
    static int InFlight();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    bool done = false;
    bool networkError = false;
    long responseCode = 0;
    std::string error;
    std::string body;

    WebRequest();
    friend struct WebPump;
};

} // namespace spectrel::scores
