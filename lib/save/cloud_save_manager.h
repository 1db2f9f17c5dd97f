#pragma once
// The flag the platform raises when the cloud copy changed on the server; the menus act on it.
#include "engine/core/event.h"
#include "engine/scene/singleton_component.h"

namespace spectrel::save {

class CloudSaveManager : public engine::SingletonComponent<CloudSaveManager> {
public:
    bool CloudChanged = false;
    engine::Event<> OnUpdateDataFromCloud;

    void CloudDataChanged() { CloudChanged = true; }
    bool CheckCloudDataChanged() const { return CloudChanged; }
    void UpdateDataFromCloudIfChanged()
    {
        if (!CloudChanged) return;
        OnUpdateDataFromCloud.Invoke();
        CloudChanged = false;
    }

protected:
    void OnDestroy() override { OnUpdateDataFromCloud.Clear(); }
};

} // namespace spectrel::save
