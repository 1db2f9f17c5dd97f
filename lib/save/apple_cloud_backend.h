#pragma once
// The backend with the cloud copy as compressed JSON text in the cloud key-value store.
#include "engine/core/log.h"
#include "lib/application/cloud_key_value_store.h"
#include "lib/save/save_backend.h"

namespace spectrel::save {

inline constexpr const char* CLOUD_DATA_KEY = "data";

namespace apple_cloud {
// Stores the compressed JSON text under "data" and synchronises.
void Store(const std::string& json);
// Reads, decompresses and parses the cloud text with the log lines of the load; none on any failure.
// `read` turns the tree into the record and may throw SaveFormatError; a null document is no record.
bool Read(const std::function<void(const Json&)>& read);
void Remove();
} // namespace apple_cloud

template <typename T>
class AppleCloudBackend : public BaseBackend<T> {
public:
    bool Save(const SaveFilePtr<T>& saveFile, const std::string& fileName, bool isMajorSave) override
    {
        if (saveFile == nullptr || !this->SaveLocalSaveFile(*saveFile, isMajorSave)) return false;
        if (CloudSaveEnabled() && isMajorSave) apple_cloud::Store(saveFile->ToBytes(Encoding::Json));
        return true;
    }

    void Load(const std::string& fileName, LoadCallback<T> onLoad) override
    {
        engine::Log::Info("AppleCloudBackend, Load: Loading save file");
        auto local = this->LoadLocalSaveFile();
        SaveFilePtr<T> result = local;
        if (CloudSaveEnabled()) {
            SaveFilePtr<T> cloud;
            apple_cloud::Read([&](const Json& tree) { cloud = SaveFile<T>::FromTree(tree); });
            result = GenericSaveFileConflictResolver::ResolveConflicts<T>(cloud, local);
        }
        if (onLoad) onLoad(result);
    }

    void Delete(const std::string& fileName) override { apple_cloud::Remove(); }
};

} // namespace spectrel::save
