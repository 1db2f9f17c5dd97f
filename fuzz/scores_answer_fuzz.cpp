// The game's reading of scores-server answers: any bytes give records or none, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/scores/average_score_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto list = spectrel::scores::ParseAnswer<std::vector<spectrel::scores::AverageScoreData>>(text);
    auto one = spectrel::scores::ParseAnswer<spectrel::scores::AverageScoreData>(text);
    // A record that carries a time holds it as UTC.
    if (one && one->LastUpdateTime.Kind != spectrel::utils::DateTimeKind::Utc && one->LastUpdateTime.Ticks != 0) __builtin_trap();
    (void)list;
    return 0;
}
