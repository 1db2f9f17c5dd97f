// The built-in average-score table shipped with the content: any text gives a table or an empty one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/save_fuzz_common.h"
#include "lib/scores/average_scores_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    savefuzz::Quiet();
    spectrel::scores::CachedAverageScoresService service;
    service.ScoresJSON.assign(reinterpret_cast<const char*>(data), size);
    service.Init({});
    (void)service.GetAverageScoreForLevel("p001_1");
    return 0;
}
