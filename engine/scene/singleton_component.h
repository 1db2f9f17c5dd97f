#pragma once
// Base of every one-instance component: the newest instance takes the static slot.
#include "engine/core/log.h"
#include "engine/core/type_name.h"
#include "engine/scene/component.h"

namespace engine {

template <typename T>
class SingletonComponent : public Component {
public:
    // The current instance or null; it never creates one. A destroyed instance is gone at once,
    // even while its node waits to be freed.
    static T* Instance() { return instance && !instance->IsDestroyed() ? instance : nullptr; }

protected:
    virtual void OnAwake() {}
    virtual void OnQuit() {}

    void Awake() override
    {
        if (instance != nullptr) Log::Info("An instance of " + TypeName<T>() + " already exists");
        instance = static_cast<T*>(this);
        owner = this;
        OnAwake();
    }
    void OnApplicationQuit() override
    {
        instance = nullptr;
        owner = nullptr;
        OnQuit();
    }

public:
    // The slot must never point at freed memory.
    ~SingletonComponent() override
    {
        // Compared through the base: the T part is already gone here.
        if (owner == this) {
            instance = nullptr;
            owner = nullptr;
        }
    }

private:
    static inline T* instance = nullptr;
    static inline SingletonComponent* owner = nullptr; // the same object as instance, seen as this base
};

} // namespace engine
