#pragma once
// Behaviour attached to a Node, with the engine's lifecycle hooks.
#include <memory>

namespace engine {

class Node;
class Routine;
struct RoutineHandle;

class Component {
public:
    Component() = default;
    // A copy (used by Instantiate) belongs to no node and has not woken yet.
    Component(const Component& other) : enabled(other.enabled) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Node* node() const { return owner; }

    bool IsEnabled() const { return enabled; }
    // Turning a component off calls OnDisable and stops its routines; on again calls OnEnable.
    void SetEnabled(bool value);
    // Enabled, awake and on an active node.
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyed; }

    // Lives exactly as long as the component; tweens and callbacks hold a weak copy to know it is gone.
    std::weak_ptr<void> Lifetime() const;

    // Routines run while the component is active and enabled; they end when it is disabled or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Used by Instantiate; components that cannot be copied return nullptr and are left out of the clone.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationPause(bool paused) {}

private:
    friend class Node;
    friend class SceneManager;
    // OnDisable (when enabled), then OnDestroy; stops routines and ends the lifetime token.
    void RunDestroyHooks();
    Node* owner = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false; // OnEnable ran and OnDisable has not yet
    bool destroyed = false;
    mutable std::shared_ptr<int> lifetime; // made on first request: most components are never asked
};

// Implements Clone by copy construction.
template <typename T>
class CloneableComponent : public Component {
public:
    std::unique_ptr<Component> Clone() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

} // namespace engine
