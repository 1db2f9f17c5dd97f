#pragma once
// Which average-score service runs and where the online one connects: from the command line, else
// the settings store ("ScoresService", "ScoresUrl", "ScoresCaFile", "ScoresApplicationKey",
// "ScoresAccessKey"). The online service runs when a server is configured, the shipped table otherwise.
#include <optional>
#include <string>

#include "lib/scores/backendless_config.h"

namespace engine {
class Node;
}

namespace spectrel::scores {

class IAverageScoresService;

enum class AverageScoresSource { Online, Table, Null };

struct ScoresSettings {
    std::string Service;        // "online", "table", "null"; empty: chosen by whether Url is set
    std::string Url;            // "https://HOST[:PORT]"
    std::string CaFile;
    std::string ApplicationKey; // never logged
    std::string AccessKey;      // never logged

    // Fills every value the command line left empty from the settings store.
    void FillFromPrefs();
    // Online without a usable Url falls back to the table (logged).
    AverageScoresSource Source() const;
    BackendlessConfig Config() const;
};

// "https://HOST[:PORT]" (the scheme may be left out) -> "HOST[:PORT]"; none for another scheme, a
// path, a bad port or an empty host.
std::optional<std::string> ParseScoresHost(const std::string& url);

// Adds the chosen service component to `node`; the table service reads `tableJson`.
IAverageScoresService* AddAverageScoresService(engine::Node* node, const ScoresSettings& settings,
                                               const std::string& tableJson);

} // namespace spectrel::scores
