/*
 * Turns the two score operations into web requests: each one logs its input, builds the path
 * segments and awaits the inherited GET or POST routine, which parses the answer and hands it to
 * the callback.
 */
#include "lib/scores/backendless_client.h"

#include <nlohmann/json.hpp>

namespace spectrel::scores {

BackendlessClient::BackendlessClient(BackendlessConfig config) : WebClient(std::move(config))
{
    engine::Log::Info("BackendlessClient.inited");
}

engine::Routine BackendlessClient::GetScores(std::vector<std::string> levelIds,
                                             BackendlessCallback<std::vector<AverageScoreData>> callback)
{
    // With no ids the value is "[]" and the request is still sent. dump() quotes and escapes each
    // id, so a quote inside an id cannot break the array.
    std::string value = "[";
    // A JSON array of strings with no spaces: ["A","B"].
    for (size_t i = 0; i < levelIds.size(); ++i) value += (i ? "," : "") + nlohmann::json(levelIds[i]).dump();
    value += "]";
    engine::Log::Info("Backendless.GetScores:" + value);
    NameValueCollection query;
    // The whole array is a single value under its key, so toQueryString only escapes it and adds
    // no brackets of its own.
    query.Add(LevelIdsQueryParameter, value);
    // Built before the await: g++ 12 cannot pass a braced list into a coroutine call.
    std::vector<std::string> path{"services", "AverageScoreService", "fetchscores"};
    co_await GetRequest<std::vector<AverageScoreData>>(std::move(path), std::move(query), std::move(callback));
}

engine::Routine BackendlessClient::SubmitScore(LevelScore levelScore, BackendlessCallback<AverageScoreData> callback)
{
    engine::Log::Info("Backendless.SubmitScore:" + levelScore.LevelId + "," + std::to_string(levelScore.Score));
    std::vector<std::string> path{"services", "AverageScoreService", "submitscore"};
    co_await PostRequest<AverageScoreData>(std::move(path), levelScore.ToJson(), std::move(callback));
}

} // namespace spectrel::scores
