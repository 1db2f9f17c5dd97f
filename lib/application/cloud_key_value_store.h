#pragma once
// The platform's cloud key-value store (Apple platforms), and a file-backed stand-in for the desktop.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spectrel::application {

enum class CloudChangeReason { ServerChange = 0, InitialSyncChange = 1, QuotaViolationChange = 2, AccountChange = 3 };
std::string ToString(CloudChangeReason reason);

class ICloudKeyValueStore {
public:
    // Returns whether the store should go on updating the changed keys.
    using ChangeHandler = std::function<bool(const std::vector<std::string>& changedKeys, CloudChangeReason reason)>;
    using KeyHandler = std::function<void(const std::optional<std::string>& newValue)>;

    virtual ~ICloudKeyValueStore() = default;
    virtual std::optional<std::string> GetString(const std::string& key) const = 0;
    // None removes the key.
    virtual void SetString(const std::string& key, const std::optional<std::string>& value) = 0;
    virtual bool Synchronize() = 0;
    virtual void SubscribeChanges(ChangeHandler handler) = 0;
    virtual void SubscribeKey(const std::string& key, KeyHandler handler) = 0;
};

// The store of the running platform; none when the build has none.
class CloudKeyValueStore {
public:
    static ICloudKeyValueStore* Instance() { return instance.get(); }
    static void SetInstance(std::shared_ptr<ICloudKeyValueStore> store) { instance = std::move(store); }

private:
    static inline std::shared_ptr<ICloudKeyValueStore> instance;
};

// One JSON object file of key to text. Writes are atomic; Synchronize writes pending values and
// reads the file again, reporting keys another program changed as a server change.
class FileKeyValueStore : public ICloudKeyValueStore {
public:
    explicit FileKeyValueStore(std::string path);

    std::optional<std::string> GetString(const std::string& key) const override;
    void SetString(const std::string& key, const std::optional<std::string>& value) override;
    bool Synchronize() override;
    void SubscribeChanges(ChangeHandler handler) override { changeHandlers.push_back(std::move(handler)); }
    void SubscribeKey(const std::string& key, KeyHandler handler) override { keyHandlers.emplace_back(key, std::move(handler)); }

private:
    std::string path;
    std::map<std::string, std::string> values;
    bool dirty = false;
    bool firstSync = true;
    std::vector<ChangeHandler> changeHandlers;
    std::vector<std::pair<std::string, KeyHandler>> keyHandlers;

    bool readFile(std::map<std::string, std::string>& into) const;
};

} // namespace spectrel::application
