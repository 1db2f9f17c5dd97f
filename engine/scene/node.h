#pragma once
// A scene object: name, transform tree, active flag, layer and components.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Node {
public:
    // Creates a node under `parent`, or a root of the current scene when parent is null.
    static Node* Create(const std::string& name, Node* parent = nullptr);
    // Clones the tree (components through Clone) under `parent` (or as a root), keeping local placement.
    static Node* Instantiate(const Node& original, Node* parent = nullptr);
    // Deferred: the node leaves the tree at the end of the frame. Hooks run then.
    static void Destroy(Node* node);
    static void Destroy(Component* component);
    // Runs the hooks and detaches now; the memory is released at the end of the frame.
    static void DestroyImmediate(Node* node);

    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    int layer = 0;

    // --- hierarchy
    Node* parent() const { return parentNode; }
    const std::vector<std::unique_ptr<Node>>& children() const { return childNodes; }
    int childCount() const { return int(childNodes.size()); }
    Node* GetChild(int index) const;
    Node* Find(const std::string& childName) const; // direct children only; "a/b" walks a path
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Moves the node under `newParent` (null: a root). With worldPositionStays the world placement is kept.
    void SetParent(Node* newParent, bool worldPositionStays = true);
    bool IsChildOf(const Node* other) const; // true for the node itself too
    Node* Root();

    // --- activation
    bool activeSelf() const { return active; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool IsDestroyed() const { return destroyed; }
    std::weak_ptr<void> Lifetime() const;

    // --- transform (local)
    Vector3 localPosition() const { return localPos; }
    void SetLocalPosition(Vector3 p) { Changed(localPos, p); }
    Quaternion localRotation() const { return localRot; }
    void SetLocalRotation(Quaternion q) { Changed(localRot, q); }
    Vector3 localScale() const { return localScl; }
    void SetLocalScale(Vector3 s) { Changed(localScl, s); }
    Vector3 localEulerAngles() const { return localRot.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { Changed(localRot, Quaternion::Euler(deg)); }

    // --- transform (world)
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 lossyScale() const; // exact without rotated non-uniform parents
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    void Translate(Vector3 d) { Changed(localPos, localPos + d); }

    // --- components
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args)
    {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const
    {
        for (auto& c : components)
            if (!c->destroyed)
                if (T* t = CastComponent<T>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (auto& c : components)
            if (!c->destroyed)
                if (T* t = CastComponent<T>(c.get())) out.push_back(t);
        return out;
    }
    // dynamic_cast<T*>, remembered per concrete type: a failed cast walks the whole class tree
    // comparing type names, and big boards ask for components tens of thousands of times.
    template <typename T>
    static T* CastComponent(Component* c)
    {
        if constexpr (std::is_same_v<T, Component>) {
            return c;
        } else {
            struct Known {
                const std::type_info* type;
                std::ptrdiff_t offset; // from the Component to the T inside it; NotA when it is no T
            };
            static constexpr std::ptrdiff_t NotA = PTRDIFF_MIN;
            // Plain arrays: thread-local storage without a constructor is reached without a guard call.
            static constexpr int Capacity = 32;
            thread_local Known known[Capacity];
            thread_local int count = 0;
            const std::type_info* type = &typeid(*c);
            for (int i = 0; i < count; ++i)
                if (known[i].type == type)
                    return known[i].offset == NotA
                               ? nullptr
                               : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + known[i].offset);
            T* t = dynamic_cast<T*>(c);
            if (count < Capacity)
                known[count++] = {type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : NotA};
            return t;
        }
    }
    // Depth first, this node first; inactive nodes are skipped unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        T* found = nullptr;
        VisitDepthFirst(includeInactive, [&](const Node& n) {
            if (!found) found = n.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> out;
        VisitDepthFirst(includeInactive, [&](const Node& n) {
            for (auto& c : n.components)
                if (!c->destroyed)
                    if (T* t = CastComponent<T>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const
    {
        for (const Node* n = this; n; n = n->parentNode)
            if (T* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // Moves on whenever something that can change the picture may have changed: a transform, the
    // tree (see treeEpoch), or a component's look (MarkChanged from its setters). A window frame is
    // only built again once it moved.
    static uint64_t Revision() { return treeEpoch + lookChanges; }
    static void MarkChanged() { ++lookChanges; }

    // Calls visit(node) depth first while it returns true.
    template <typename F>
    void VisitDepthFirst(bool includeInactive, F&& visit) const
    {
        VisitImpl(includeInactive, visit);
    }

private:
    friend class SceneManager;
    friend class Component;
    explicit Node(std::string n) : name(std::move(n)) {}

    template <typename F>
    void VisitImpl(bool includeInactive, F& visit) const
    {
        if (!includeInactive && !activeInHierarchy()) return;
        VisitTree(includeInactive, visit);
    }
    // Below the first node only each node's own flag matters: its parents were active to get here.
    template <typename F>
    bool VisitTree(bool includeInactive, F& visit) const
    {
        if (!visit(*this)) return false;
        for (auto& c : childNodes)
            if ((includeInactive || (c->active && !c->destroyed)) && !c->VisitTree(includeInactive, visit)) return false;
        return true;
    }

    void AttachComponent(std::unique_ptr<Component> c);
    // Runs Awake/OnEnable or OnDisable for the subtree after an activation change.
    void PropagateActive(bool nowActive);
    void RunDestroyHooks();
    std::unique_ptr<Node> Detach();

    Node* parentNode = nullptr;
    std::vector<std::unique_ptr<Node>> childNodes;
    std::vector<std::unique_ptr<Component>> components;
    Vector3 localPos;
    Quaternion localRot;
    Vector3 localScl = Vector3::one();
    bool active = true;
    bool destroyed = false;
    bool persistent = false; // kept across scene loads (roots only)
    mutable std::shared_ptr<int> lifetime; // made on first request: most nodes are never asked

    // Moves on whenever the tree may have changed: a node made, moved, reordered, (de)activated or
    // destroyed, a component added, woken, switched or destroyed. A list of components collected
    // from the active tree stays true until it moves.
    static inline uint64_t treeEpoch = 0;
    // A component may be waiting for its Start: one was added, activated or enabled since the last
    // Start pass. Without one, the frame skips that walk over the whole scene.
    static inline bool startPending = true;
    static inline uint64_t lookChanges = 0;
    // What changes out of the scene's active part cannot show until that part is activated,
    // which moves the revision itself.
    template <typename T>
    void Changed(T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        if (activeInHierarchy()) ++lookChanges;
    }
};

} // namespace engine
