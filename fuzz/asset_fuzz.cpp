// Feeds arbitrary bytes to the content readers: as a whole archive, and as one asset of every type.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/archive.h"
#include "engine/content/archive_writer.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "game/data/catalogue_assets.h"
#include "lib/application/content_assets.h"
#include "lib/application/content_board_def_loader.h"
#include "lib/localisation/localised_text.h"

using namespace spectrel::application;

namespace {

const AssetType* const* Types()
{
    static const AssetType* const types[] = {
        &AssetTypeOf<spectrel::localisation::LocalisedText>(), &AssetTypeOf<spectrel::data::TutorialDef>(),
        &AssetTypeOf<vantor::data::Cluster>(),                 &AssetTypeOf<vantor::data::LevelPalette>(),
        &AssetTypeOf<spectrel::data::BoardDef>(),              &AssetTypeOf<engine::SpriteAtlas>(),
        nullptr,
    };
    return types;
}

void ReadEverything(engine::Archive& archive)
{
    for (const AssetType* const* type = Types(); *type != nullptr; ++type)
        for (const std::string& name : AssetNamesOfType(archive, (*type)->Name)) (void)(*type)->Read(archive, name);
}

} // namespace

// SDL keeps a small per-thread error buffer from its first failed image load on; make that happen
// before the inputs so it is not taken for a leak of one of them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Log::SetEchoToStderr(false);
    const char notAnImage[] = "not an image";
    (void)engine::Texture::FromPngBytes(notAnImage, sizeof notAnImage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::Bytes bytes(data, data + size);

    // The bytes as an archive of their own.
    if (auto archive = engine::Archive::OpenFromMemory(bytes)) ReadEverything(*archive);

    // The bytes as the JSON of one asset of each type (and as both halves of an atlas).
    engine::ArchiveWriter writer;
    for (const AssetType* const* type = Types(); *type != nullptr; ++type)
        writer.Add((*type)->Name + "/fuzz.json", bytes);
    writer.Add("SpriteAtlas/fuzz.png", bytes);
    // And behind a PNG signature, so the image decoder sees them too.
    engine::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.insert(png.end(), bytes.begin(), bytes.end());
    writer.Add("SpriteAtlas/signed.png", png);
    writer.Add("SpriteAtlas/signed.json", bytes);
    if (auto packed = writer.ToBytes())
        if (auto archive = engine::Archive::OpenFromMemory(*packed)) ReadEverything(*archive);
    return 0;
}
