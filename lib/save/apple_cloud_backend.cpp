/*
 * Keeps one compressed copy of the save's JSON text in the platform's key-value store. Store
 * compresses and synchronises, and Read undoes that and hands the parsed tree to its callback.
 * Each function looks the store up itself and copes with its absence, so callers need no check
 * first.
 */
#include "lib/save/apple_cloud_backend.h"

#include "lib/save/save_codec.h"
#include "lib/utils/string_compression.h"

namespace spectrel::save {

namespace apple_cloud {

void Store(const std::string& json)
{
    auto* store = application::CloudKeyValueStore::Instance();
    if (store == nullptr) {
        engine::Log::Warning("AppleCloudBackend: no cloud key-value store; only the device copy was written");
        return;
    }
    store->SetString(CLOUD_DATA_KEY, utils::StringCompression::Compress(json));
    store->Synchronize();
}

// The throws for a missing store or missing text jump to the same handler as a failed
// decompression, parse or `read`, so each ends as one log line and false.
bool Read(const std::function<void(const Json&)>& read)
{
    auto* store = application::CloudKeyValueStore::Instance();
    try {
        if (store == nullptr) throw std::runtime_error("no cloud key-value store");
        auto text = store->GetString(CLOUD_DATA_KEY);
        if (!text) throw std::runtime_error("no cloud data");
        engine::Log::Info("*** found cloudData (" + std::to_string(text->size()) + ") :" + *text);
        const std::string json = utils::StringCompression::Decompress(*text);
        engine::Log::Info("*** decompressed=" + json);
        const Json tree = DecodeJson(json);
        // Returning before `read` runs leaves the caller's record as it was, which
        // AppleCloudBackend::Load then passes on as an empty cloud side.
        if (tree.is_null()) {
            engine::Log::Info("Cloud save data derserialize error");
            return false;
        }
        read(tree);
        engine::Log::Info("Cloud save data deserialized ok");
        return true;
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("Cloud save data deserialize ERROR : ") + e.what());
        return false;
    }
}

void Remove()
{
    if (auto* store = application::CloudKeyValueStore::Instance()) store->SetString(CLOUD_DATA_KEY, std::nullopt);
}

} // namespace apple_cloud

} // namespace spectrel::save
