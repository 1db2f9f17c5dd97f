// The cloud blob decoders: the saved-games blob (BSON, or JSON in development builds) and the
// compressed text of the key-value store.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "fuzz/save_fuzz_common.h"
#include "lib/save/save_file.h"
#include "lib/utils/string_compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    savefuzz::Quiet();
    if (size == 0) return 0;
    using spectrel::save::SaveFileFactory;
    const std::string_view blob(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The first byte picks the build whose decoder is exercised.
    SaveFileFactory::DevelopmentBuild = (data[0] & 1) != 0;
    auto file = SaveFileFactory::ConvertFromBytesAndDeserializeSaveFile<vantor::session::VantorPlayerSession>(blob);
    if (file) {
        auto again = SaveFileFactory::ConvertFromBytesAndDeserializeSaveFile<vantor::session::VantorPlayerSession>(
            SaveFileFactory::SerializeSaveFileAndConvertToBytes(*file));
        if (!again || (again->SessionData == nullptr) != (file->SessionData == nullptr)) std::abort();
    }
    try {
        const std::string text = spectrel::utils::StringCompression::Decompress(std::string(blob));
        savefuzz::ReadEverything(spectrel::save::DecodeJson(text));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
