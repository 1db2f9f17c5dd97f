// The BSON save reader: any bytes give a record or a SaveFormatError, never a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/save_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    savefuzz::Quiet();
    try {
        savefuzz::ReadEverything(spectrel::save::DecodeBson(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const spectrel::save::SaveFormatError&) {
    }
    return 0;
}
