/*
 * Decides which average-score service runs and adds it to a node. Empty settings can first be
 * filled from the stored preferences; Source() then picks a service from the name and the URL,
 * Config() reduces the URL to a bare host, and AddAverageScoresService creates the matching
 * component. FillFromPrefs has to run before the others for stored values to count. An unusable
 * URL is logged and leads to the table service.
 */
#include "lib/scores/scores_settings.h"

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "engine/scene/node.h"
#include "lib/scores/average_scores_manager.h"
#include "lib/scores/backendless_average_scores_service.h"

namespace spectrel::scores {

void ScoresSettings::FillFromPrefs()
{
    auto fill = [](std::string& value, const char* key) {
        if (value.empty()) value = engine::PlayerPrefs::GetString(key);
    };
    fill(Service, "ScoresService");
    fill(Url, "ScoresUrl");
    fill(CaFile, "ScoresCaFile");
    fill(ApplicationKey, "ScoresApplicationKey");
    fill(AccessKey, "ScoresAccessKey");
}

std::optional<std::string> ParseScoresHost(const std::string& url)
{
    std::string rest = url;
    const std::string scheme = "https://";
    if (rest.compare(0, scheme.size(), scheme) == 0) rest = rest.substr(scheme.size());
    else if (rest.find("://") != std::string::npos) return std::nullopt;
    // One trailing slash is forgiven: "h/" gives "h", but "h//" keeps a slash and fails the next
    // check.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.find_first_of("/?#@ \t\r\n") != std::string::npos) return std::nullopt;
    const size_t colon = rest.rfind(':');
    // A ']' marks a bracketed IPv6 address, whose own colons could be mistaken for the start of a
    // port.
    if (colon != std::string::npos && rest.find(']') == std::string::npos) {
        const std::string port = rest.substr(colon + 1);
        // Length and digits are tested before std::stoi, so it cannot throw: the largest number it
        // sees is 99999. "h:443" passes; ":443", "h:", "h:0" and "h:70000" do not.
        if (colon == 0 || port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(port) < 1 || std::stoi(port) > 65535)
            return std::nullopt;
    }
    return rest;
}

AverageScoresSource ScoresSettings::Source() const
{
    if (Service == "null") return AverageScoresSource::Null;
    if (Service == "table") return AverageScoresSource::Table;
    // An unknown name is only warned about; the URL then decides, as it does for an empty name.
    if (!Service.empty() && Service != "online")
        engine::Log::Warning("ScoresSettings: unknown ScoresService \"" + Service + "\"; using the default");
    if (Url.empty()) {
        if (Service == "online") engine::Log::Warning("ScoresSettings: no scores server configured; using the table");
        return AverageScoresSource::Table;
    }
    if (!ParseScoresHost(Url)) {
        engine::Log::Error("ScoresSettings: the scores server \"" + Url + "\" is not https://HOST[:PORT]; using the table");
        return AverageScoresSource::Table;
    }
    return AverageScoresSource::Online;
}

BackendlessConfig ScoresSettings::Config() const
{
    BackendlessConfig config;
    config.Url = ParseScoresHost(Url).value_or("");
    config.CaFile = CaFile;
    config.ApplicationKey = ApplicationKey;
    config.AccessKey = AccessKey;
    return config;
}

IAverageScoresService* AddAverageScoresService(engine::Node* node, const ScoresSettings& settings,
                                               const std::string& tableJson)
{
    switch (settings.Source()) {
    case AverageScoresSource::Null:
        return node->AddComponent<NullAverageScoresService>();
    case AverageScoresSource::Online: {
        auto* online = node->AddComponent<BackendlessAverageScoresService>();
        // Set before the service is returned, so the host and keys are in place when the caller
        // runs Init, which creates the client.
        online->backendlessConfig = settings.Config();
        engine::Log::Info("AverageScores: online service at " + online->backendlessConfig.Url);
        if (settings.ApplicationKey.empty() || settings.AccessKey.empty())
            engine::Log::Warning("AverageScores: the scores server's application or access key is not set");
        return online;
    }
    case AverageScoresSource::Table:
        break;
    }
    auto* table = node->AddComponent<CachedAverageScoresService>();
    table->ScoresJSON = tableJson;
    return table;
}

} // namespace spectrel::scores
