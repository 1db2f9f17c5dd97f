/*
 * Reads assets out of a content archive and turns them into shared objects. JSON records go
 * through JsonAssetType, whose reader calls ReadJsonAsset for the checked parse and then a
 * function specific to the type. Sprite atlases have their own reader, which pairs a PNG with a
 * frame list. A reader that cannot produce its asset returns an empty pointer, in some cases after
 * a warning. Each AssetTypeOf specialisation builds its descriptor once and hands out the same
 * reference from then on.
 */
#include "lib/application/content_assets.h"

#include <algorithm>
#include <iterator>

#include "engine/content/archive.h"
#include "engine/core/json_depth.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace spectrel::application {
namespace {

using Json = nlohmann::ordered_json;

std::string EntryName(const std::string& typeName, const std::string& assetName, const char* extension)
{
    return typeName + "/" + assetName + extension;
}

Json SwapToJson(const data::TutorialTileSwap& swap)
{
    return Json{{"ShapeGroup", swap.ShapeGroup}, {"TileIndex", swap.TileIndex}};
}

// Anything but an object gives a default swap, and a missing key gives an empty group or index 0.
// A key holding the wrong type makes value() throw, which the reader made by JsonAssetType
// catches.
data::TutorialTileSwap SwapFromJson(const Json& json)
{
    data::TutorialTileSwap swap;
    if (!json.is_object()) return swap;
    swap.ShapeGroup = json.value("ShapeGroup", std::string());
    swap.TileIndex = json.value("TileIndex", 0);
    return swap;
}

// Only PNG is accepted (other decoders are not for bytes from an archive), and only of a size an
// atlas can have, so a damaged header cannot make the decoder work through a giant image.
bool IsReasonablePng(const engine::Bytes& bytes)
{
    // The eight-byte PNG signature, then the length (13) and type of the IHDR chunk, which the
    // format requires to come first.
    static const unsigned char header[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const uint32_t maxSide = 8192;
    // Width and height end at byte 24, so the length test also covers the reads below.
    if (bytes.size() < 24 || !std::equal(std::begin(header), std::end(header), bytes.begin())) return false;
    auto be32 = [&](size_t at) {
        // PNG stores integers with the high byte first: 00 00 08 00 is 2048.
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
    };
    uint32_t width = be32(16), height = be32(20);
    return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide;
}

} // namespace

std::optional<Json> ReadJsonAsset(engine::Archive& archive, const std::string& typeName, const std::string& assetName)
{
    const std::string entry = EntryName(typeName, assetName, ".json");
    // The name is checked before the archive is asked for the entry.
    if (!engine::Archive::IsSafeEntryName(entry) || !archive.Exists(entry)) return std::nullopt;
    auto text = archive.ReadText(entry);
    if (!text) return std::nullopt;
    // Measured on the raw text, so a too deeply nested document is refused before a tree is built
    // from it.
    if (engine::JsonNestingDepth(*text) > engine::MaxJsonDepth) {
        engine::Log::Warning("ContentManager: " + entry + " is nested deeper than " + std::to_string(engine::MaxJsonDepth) + " levels");
        return std::nullopt;
    }
    // With exceptions off, a syntax error yields a discarded value instead of throwing.
    Json json = Json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        engine::Log::Warning("ContentManager: " + entry + " is not valid JSON");
        return std::nullopt;
    }
    return json;
}

AssetType JsonAssetType(std::string typeName, std::function<AnyAsset(const Json& json, const std::string& assetName)> parse)
{
    AssetType type;
    type.Name = typeName;
    // The lambda holds its own copies of the name and the parse function, because it outlives this
    // call inside the returned type.
    type.Read = [typeName, parse](engine::Archive& archive, const std::string& assetName) -> AnyAsset {
        auto json = ReadJsonAsset(archive, typeName, assetName);
        // Valid JSON that is an array or a plain value is refused here, since value() throws on
        // anything but an object.
        if (!json || !json->is_object()) return nullptr;
        try {
            return parse(*json, assetName);
        } catch (const std::exception& e) {
            engine::Log::Warning("ContentManager: " + typeName + "/" + assetName + " could not be read: " + e.what());
            return nullptr;
        }
    };
    return type;
}

Json TutorialDefToJson(const data::TutorialDef& tutorial)
{
    Json orders = Json::array();
    for (const auto& order : tutorial.TileOrders)
        orders.push_back(Json{{"ShapeGroup", order.ShapeGroup}, {"Ordering", order.Ordering}});
    Json json{{"LevelId", tutorial.LevelId},
              {"TutorialType", int(tutorial.TutorialType)},
              {"TileOrders", orders},
              {"TutorialTileSwapFirst", SwapToJson(tutorial.TutorialTileSwapFirst)},
              {"TutorialTileSwapSecond", SwapToJson(tutorial.TutorialTileSwapSecond)}};
    // Written only when true; when the key is absent, the reader leaves the field at its default.
    if (tutorial.ExplainsLockedTiles) json["ExplainsLockedTiles"] = true;
    return json;
}

data::TutorialDef TutorialDefFromJson(const Json& json)
{
    data::TutorialDef tutorial;
    tutorial.LevelId = json.value("LevelId", std::string());
    int type = json.value("TutorialType", 0);
    // The range is checked before the cast, so a stored 5 becomes DragSwap rather than a value
    // outside the known ones.
    tutorial.TutorialType = type >= 0 && type <= 2 ? data::TutorialType(type) : data::TutorialType::DragSwap;
    if (auto it = json.find("TileOrders"); it != json.end() && it->is_array())
        for (const Json& order : *it) {
            data::OrderWrapper wrapper;
            // An element that is not an object throws here, so one bad entry rejects the whole
            // tutorial when it is read through the asset type.
            wrapper.ShapeGroup = order.value("ShapeGroup", std::string());
            if (auto ordering = order.find("Ordering"); ordering != order.end()) ordering->get_to(wrapper.Ordering);
            tutorial.TileOrders.push_back(std::move(wrapper));
        }
    if (auto it = json.find("TutorialTileSwapFirst"); it != json.end()) tutorial.TutorialTileSwapFirst = SwapFromJson(*it);
    if (auto it = json.find("TutorialTileSwapSecond"); it != json.end()) tutorial.TutorialTileSwapSecond = SwapFromJson(*it);
    // A value that is not a boolean is ignored rather than thrown on, unlike the typed reads
    // above.
    if (auto it = json.find("ExplainsLockedTiles"); it != json.end() && it->is_boolean()) tutorial.ExplainsLockedTiles = it->get<bool>();
    return tutorial;
}

template <>
const AssetType& AssetTypeOf<data::TutorialDef>()
{
    static const AssetType type = JsonAssetType("TutorialDef", [](const Json& json, const std::string& name) {
        auto tutorial = std::make_shared<data::TutorialDef>(TutorialDefFromJson(json));
        tutorial->name = name;
        // The conversion to shared_ptr<void> keeps the right deleter but drops the type, so the
        // receiver must cast back to exactly TutorialDef, as ContentManager::LoadAsset does
        // through its template argument.
        return AnyAsset(tutorial);
    });
    return type;
}

template <>
const AssetType& AssetTypeOf<engine::SpriteAtlas>()
{
    static const AssetType type = [] {
        AssetType t;
        // Extension keeps its default ".json", so atlases are listed by their frame lists, not by
        // their images.
        t.Name = "SpriteAtlas";
        t.Read = [](engine::Archive& archive, const std::string& assetName) -> AnyAsset {
            const std::string png = EntryName("SpriteAtlas", assetName, ".png");
            const std::string frames = EntryName("SpriteAtlas", assetName, ".json");
            // Both halves must be present; an image without its frame list counts as no atlas.
            if (!engine::Archive::IsSafeEntryName(png) || !archive.Exists(png) || !archive.Exists(frames)) return nullptr;
            auto pngBytes = archive.ReadBytes(png);
            auto frameJson = archive.ReadText(frames);
            // The header test comes before FromPngBytes, so an oversized image is never decoded.
            if (!pngBytes || !frameJson || !IsReasonablePng(*pngBytes)) return nullptr;
            auto texture = engine::Texture::FromPngBytes(pngBytes->data(), pngBytes->size());
            if (!texture) return nullptr;
            auto atlas = engine::SpriteAtlas::Load(texture, *frameJson);
            // A frame list that gives no atlas leaves the pointer empty, and that is returned as
            // the failure.
            if (atlas) atlas->name = assetName;
            return atlas;
        };
        return t;
    }();
    return type;
}

} // namespace spectrel::application
