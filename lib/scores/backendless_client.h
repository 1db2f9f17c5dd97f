#pragma once
// The scores service's two operations: fetch the averages of some levels, submit one result.
#include <string>
#include <vector>

#include "lib/scores/web_client.h"

namespace spectrel::scores {

class BackendlessClient : public WebClient {
public:
    static constexpr const char* LevelIdsQueryParameter = "level_ids";

    explicit BackendlessClient(BackendlessConfig config);

    engine::Routine GetScores(std::vector<std::string> levelIds,
                              BackendlessCallback<std::vector<AverageScoreData>> callback);
    // The answer is the level's average after this score was counted.
    engine::Routine SubmitScore(LevelScore levelScore, BackendlessCallback<AverageScoreData> callback);
};

} // namespace spectrel::scores
