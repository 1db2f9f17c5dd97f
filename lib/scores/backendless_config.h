#pragma once
// Where the scores service lives and how long the game waits for it.
#include <cstddef>
#include <string>

namespace spectrel::scores {

struct BackendlessConfig {
    std::string Url;            // host, optionally ":port"; no scheme, no path
    std::string ApplicationKey; // first path segment of every request; never logged
    std::string AccessKey;      // second path segment; never logged
    std::string CaFile;         // extra trusted certificate (self-hosted server); empty: the system's
    // A dead network must not leave a routine waiting forever.
    long ConnectTimeoutMs = 5000;
    long TimeoutMs = 10000;
    size_t MaxAnswerBytes = 256 * 1024; // an answer for every level of the campaign fits many times

    bool IsConfigured() const { return !Url.empty(); }
};

} // namespace spectrel::scores
