// The ".meta" file beside the cloud folder's saved-games slot: any bytes read or are refused, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/save_fuzz_common.h"
#include "lib/application/saved_games_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    savefuzz::Quiet();
    spectrel::application::SavedGameMetadata meta;
    std::string error;
    spectrel::application::ReadSavedGameMetadata(std::string(reinterpret_cast<const char*>(data), size), meta, error);
    return 0;
}
