// A --state file as the board viewer reads it: a level state or a clear refusal, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/save_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    savefuzz::Quiet();
    try {
        const auto state = spectrel::save::LevelStateFromTree(
            spectrel::save::DecodeJson(std::string_view(reinterpret_cast<const char*>(data), size)));
        (void)state.CheckComplete();
        (void)state.ToString();
    } catch (const spectrel::save::SaveFormatError&) {
    }
    return 0;
}
