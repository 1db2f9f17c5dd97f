// Feeds arbitrary bytes to the content archive reader and reads every entry it lists.
#include <cstddef>
#include <cstdint>

#include "engine/content/archive.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    auto archive = engine::Archive::OpenFromMemory(engine::Bytes(data, data + size), "fuzz");
    if (!archive) return 0;
    for (const auto& name : archive->Entries()) {
        archive->ReadBytes(name);
        archive->Exists(name);
    }
    for (const auto& asset : archive->LoadAllOfType("BoardDef")) (void)asset;
    archive->List("Cluster");
    return 0;
}
