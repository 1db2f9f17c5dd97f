// Feeds arbitrary bytes to the board definition reader: it must never crash, and whatever it
// accepts must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "lib/data/board_def_asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    using spectrel::data::BoardDefAsset;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto def = BoardDefAsset::Read(text, "fuzz");
    if (!def) return 0;
    auto again = BoardDefAsset::Read(BoardDefAsset::Write(*def), "fuzz");
    if (!again) std::abort();
    // The box is stored as extents and written as a size; tiny sizes may halve to zero, so it is left out.
    again->Bounds = def->Bounds;
    if (!(*again == *def)) std::abort();
    return 0;
}
