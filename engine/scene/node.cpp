/*
 * Keeps a tree of owned nodes and drives the lifecycle hooks of the components on them. Changes to
 * active flags, parents or components end in PropagateActive, AttachComponent or SetEnabled, which
 * share enabledCalled so that OnEnable and OnDisable stay paired. Ownership sits in the parent's
 * child list, or with SceneManager for roots, and moves between them through Detach. Tree changes
 * advance treeEpoch, and whatever may need a Start sets startPending. World placement is computed
 * on demand by recursing up the parents.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <iterator>

#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"

namespace engine {

namespace {
// A fixed-size list that lives on the stack up to eight entries: activation walks every node of a
// subtree, and two heap copies per node made big boards slow to build.
template <typename T>
class SmallList {
public:
    explicit SmallList(size_t n) : count(n)
    {
        if (n > std::size(local)) heap.resize(n);
    }
    T& operator[](size_t i) { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + count; }

private:
    // Exactly 8 entries still use the local array; 9 move to the heap. The choice depends on count
    // alone, so count must not change after construction.
    T* data() { return count > std::size(local) ? heap.data() : local; }
    T local[8] = {};
    std::vector<T> heap;
    size_t count;
};
constexpr size_t SmallComponentCount = 4;
} // namespace

// ---------------------------------------------------------------- Component

Component::~Component() = default;

// The int's value is never used, only its ownership. Once destroyed, no new token is made, so a
// late caller gets an empty weak_ptr that already reads as expired.
std::weak_ptr<void> Component::Lifetime() const
{
    if (!lifetime && !destroyed) lifetime = std::make_shared<int>(0);
    return lifetime;
}

bool Component::IsActiveAndEnabled() const
{
    return enabled && awoken && !destroyed && owner && owner->activeInHierarchy();
}

// Outside the active tree only the flag changes; PropagateActive reads it later and calls OnEnable
// then.
void Component::SetEnabled(bool value)
{
    if (enabled == value) return;
    enabled = value;
    ++Node::treeEpoch;
    if (value) Node::startPending = true;
    if (!owner || destroyed || !owner->activeInHierarchy()) return;
    if (value && !enabledCalled) {
        // Set before the hook runs, so an OnEnable that switches its own component off again still
        // gets the matching OnDisable.
        enabledCalled = true;
        OnEnable();
    } else if (!value && enabledCalled) {
        enabledCalled = false;
        StopAllRoutines();
        OnDisable();
    }
}

// A second call returns at once, so a component destroyed on its own is not torn down again with
// its node.
void Component::RunDestroyHooks()
{
    if (destroyed) return;
    ++Node::treeEpoch;
    if (enabledCalled) {
        enabledCalled = false;
        StopAllRoutines();
        OnDisable();
    }
    destroyed = true;
    // Needed outside the block above too: that block is skipped when OnEnable is not outstanding,
    // and OnDisable itself may have touched routines.
    StopAllRoutines();
    // A component that never woke gets no OnDestroy, so that hook can rely on Awake having run.
    if (awoken) OnDestroy();
    // Dropped last, so weak copies taken earlier stay valid while OnDisable and OnDestroy run.
    lifetime.reset();
}

// ---------------------------------------------------------------- Node

Node* Node::Create(const std::string& name, Node* parent)
{
    std::unique_ptr<Node> n(new Node(name));
    Node* raw = n.get();
    ++treeEpoch;
    if (parent) {
        n->parentNode = parent;
        n->layer = parent->layer;
        parent->childNodes.push_back(std::move(n));
    } else {
        SceneManager::AddRoot(std::move(n));
    }
    return raw;
}

// Calls no hooks; RunDestroyHooks has to run beforehand. Members go in reverse order of
// declaration, so the components are freed before the child nodes.
Node::~Node() = default;

std::weak_ptr<void> Node::Lifetime() const
{
    if (!lifetime && !destroyed) lifetime = std::make_shared<int>(0);
    return lifetime;
}

Node* Node::GetChild(int index) const
{
    if (index < 0 || index >= int(childNodes.size())) return nullptr;
    return childNodes[size_t(index)].get();
}

// For "a/b" the head is "a" and the rest "b" is looked up below it. The first live child named "a"
// decides: a later sibling of the same name is not tried if the rest is missing there.
Node* Node::Find(const std::string& path) const
{
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto& c : childNodes)
        if (!c->destroyed && c->name == head)
            return slash == std::string::npos ? c.get() : c->Find(path.substr(slash + 1));
    return nullptr;
}

// Linear search; -1 when the owning list does not hold this node.
int Node::GetSiblingIndex() const
{
    const auto& list = parentNode ? parentNode->childNodes : SceneManager::Roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

void Node::SetSiblingIndex(int index)
{
    if (!parentNode) return; // roots keep creation order
    auto& list = parentNode->childNodes;
    int current = GetSiblingIndex();
    if (current < 0) return;
    index = std::clamp(index, 0, int(list.size()) - 1);
    ++treeEpoch;
    // Take the pointer out before erasing, or erase would delete the node. The index counts in the
    // list after removal: moving A to 2 in A B C D leaves B C D, then gives B C A D.
    auto self = std::move(list[size_t(current)]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, std::move(self));
}

void Node::SetAsLastSibling()
{
    if (parentNode) SetSiblingIndex(int(parentNode->childNodes.size()) - 1);
}

void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Node::IsChildOf(const Node* other) const
{
    for (const Node* n = this; n; n = n->parentNode)
        if (n == other) return true;
    return false;
}

Node* Node::Root()
{
    Node* n = this;
    while (n->parentNode) n = n->parentNode;
    return n;
}

// Hands ownership to the caller, who must store the result or the node and its subtree are freed.
// Runs no hooks, so activation is left to the caller.
std::unique_ptr<Node> Node::Detach()
{
    ++treeEpoch;
    if (!parentNode) return SceneManager::TakeRoot(this);
    auto& list = parentNode->childNodes;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == this) {
            auto self = std::move(*it);
            list.erase(it);
            parentNode = nullptr;
            return self;
        }
    return nullptr;
}

void Node::SetParent(Node* newParent, bool worldPositionStays)
{
    if (newParent == parentNode) return;
    // IsChildOf is true for the node itself, so this also refuses making a node its own parent.
    // Either case would form an ownership loop and endless walks up the parents.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Node.SetParent: cannot parent " + name + " under its own descendant");
        return;
    }
    bool wasActive = activeInHierarchy();
    Vector3 worldPos, worldScale;
    Quaternion worldRot;
    // Read while the old parent is still linked, because these values are computed through it.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }

    std::unique_ptr<Node> self = Detach();
    if (!self) return;
    ++treeEpoch;
    if (newParent) {
        parentNode = newParent;
        newParent->childNodes.push_back(std::move(self));
    } else {
        SceneManager::AddRoot(std::move(self));
    }

    // Must follow the relinking: SetPosition and SetRotation convert through the new parent. Scale
    // is divided per axis, so world scale 2 under a parent of 4 becomes 0.5, and a parent axis of
    // 0 gives 0.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parentNode ? parentNode->lossyScale() : Vector3::one();
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        localScl = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    bool nowActive = activeInHierarchy();
    // Runs last, so hooks see the final parent and placement. Moving between two active parents
    // calls no hooks.
    if (wasActive != nowActive) PropagateActive(nowActive);
}

bool Node::activeInHierarchy() const
{
    for (const Node* n = this; n; n = n->parentNode)
        if (!n->active || n->destroyed) return false;
    return true;
}

void Node::SetActive(bool value)
{
    if (active == value) return;
    // Compare the effective state, not the flag: switching a node under an inactive parent changes
    // nothing its components can notice.
    bool was = activeInHierarchy();
    active = value;
    ++treeEpoch;
    bool now = activeInHierarchy();
    if (was != now) PropagateActive(now);
}

void Node::PropagateActive(bool nowActive)
{
    // Children whose own flag is off stay inactive whatever their parent does.
    if (nowActive && !active) return;
    if (nowActive) startPending = true;
    ++treeEpoch;
    // Walk over a copy: hooks may add components or children. Small lists stay on the stack.
    SmallList<Component*> comps(components.size());
    for (size_t i = 0; i < components.size(); ++i) comps[i] = components[i].get();
    for (Component* c : comps) {
        if (c->destroyed) continue;
        if (nowActive) {
            if (!c->awoken) {
                c->awoken = true;
                c->Awake();
            }
            // Checked again after Awake, which may have disabled the component, deactivated the
            // node, or already caused OnEnable through SetEnabled.
            if (c->enabled && !c->enabledCalled && activeInHierarchy()) {
                c->enabledCalled = true;
                c->OnEnable();
            }
        } else if (c->enabledCalled) {
            c->enabledCalled = false;
            c->StopAllRoutines();
            c->OnDisable();
        }
    }
    // Collected after the component hooks, so children added by them are included. Parents
    // therefore wake before their children.
    SmallList<Node*> kids(childNodes.size());
    for (size_t i = 0; i < childNodes.size(); ++i) kids[i] = childNodes[i].get();
    for (Node* k : kids)
        if (!k->destroyed) k->PropagateActive(nowActive);
}

void Node::AttachComponent(std::unique_ptr<Component> c)
{
    Component* raw = c.get();
    // Set before Awake, so the hook can already reach its node. On an inactive node Awake waits
    // for PropagateActive.
    raw->owner = this;
    // Most nodes get two or three components one after the other: room for them in one allocation.
    if (components.capacity() == 0) components.reserve(SmallComponentCount);
    components.push_back(std::move(c));
    startPending = true;
    ++treeEpoch;
    if (activeInHierarchy()) {
        raw->awoken = true;
        raw->Awake();
        if (raw->enabled && !raw->destroyed && activeInHierarchy() && !raw->enabledCalled) {
            raw->enabledCalled = true;
            raw->OnEnable();
        }
    }
}

// Children go first, then this node's components, and the node is marked destroyed last, so its
// own hooks can still use it as a live node.
void Node::RunDestroyHooks()
{
    for (auto& k : childNodes) k->RunDestroyHooks();
    for (auto& c : components) c->RunDestroyHooks();
    destroyed = true;
    ++treeEpoch;
    lifetime.reset();
}

void Node::Destroy(Node* node)
{
    if (node && !node->destroyed) SceneManager::QueueDestroy(node);
}

void Node::Destroy(Component* component)
{
    if (component && !component->destroyed) SceneManager::QueueDestroy(component);
}

void Node::DestroyImmediate(Node* node)
{
    if (!node || node->destroyed) return;
    // Hooks run before detaching, so they still see the node under its parent.
    node->RunDestroyHooks();
    if (auto owned = node->Detach()) SceneManager::Bury(std::move(owned));
}

Node* Node::Instantiate(const Node& original, Node* parent)
{
    Node* copy = Create(original.name, nullptr);
    copy->active = false; // wake components only once the whole tree is in place
    copy->layer = original.layer;
    copy->localPos = original.localPos;
    copy->localRot = original.localRot;
    copy->localScl = original.localScl;
    struct Cloner {
        static void CopyInto(const Node& from, Node* to)
        {
            // Awake hooks of the copies may still add one or two of their own.
            to->components.reserve(std::max(from.components.size(), SmallComponentCount));
            to->childNodes.reserve(from.childNodes.size());
            for (auto& c : from.components)
                if (!c->destroyed)
                    if (auto cl = c->Clone()) {
                        // Attached directly rather than through AttachComponent, which could call
                        // Awake before the rest of the clone exists.
                        cl->owner = to;
                        to->components.push_back(std::move(cl));
                    }
            for (auto& k : from.childNodes) {
                if (k->destroyed) continue;
                Node* kc = Create(k->name, to);
                kc->active = k->active;
                kc->layer = k->layer;
                kc->localPos = k->localPos;
                kc->localRot = k->localRot;
                kc->localScl = k->localScl;
                CopyInto(*k, kc);
            }
        }
    };
    Cloner::CopyInto(original, copy);
    ++treeEpoch;
    // Parented while still inactive, so no hooks fire here; SetActive below wakes the finished
    // tree if the original's flag is on and its new parents are active.
    if (parent) copy->SetParent(parent, false);
    copy->SetActive(original.active);
    return copy;
}

// ---------------------------------------------------------------- transform

Matrix4x4 Node::localToWorldMatrix() const
{
    Matrix4x4 local = Matrix4x4::TRS(localPos, localRot, localScl);
    return parentNode ? parentNode->localToWorldMatrix() * local : local;
}

// Scale, then rotate, then move, then the same in each parent. Unrotated, position 1 and scale 2
// take 3 to 7.
Vector3 Node::TransformPoint(Vector3 p) const
{
    Vector3 local = localPos + localRot * Vector3::Scale(localScl, p);
    return parentNode ? parentNode->TransformPoint(local) : local;
}

// Undoes TransformPoint from the root downwards: 7 becomes (7 - 1) / 2 = 3. An axis with scale 0
// cannot be undone and yields 0.
Vector3 Node::InverseTransformPoint(Vector3 p) const
{
    Vector3 inParent = parentNode ? parentNode->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(localRot) * (inParent - localPos);
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(v.x, localScl.x), div(v.y, localScl.y), div(v.z, localScl.z)};
}

Vector3 Node::position() const { return parentNode ? parentNode->TransformPoint(localPos) : localPos; }

void Node::SetPosition(Vector3 p) { Changed(localPos, parentNode ? parentNode->InverseTransformPoint(p) : p); }

Quaternion Node::rotation() const { return parentNode ? parentNode->rotation() * localRot : localRot; }

void Node::SetRotation(Quaternion q)
{
    // World rotation is parent times local, so the parent's inverse goes on the left; normalizing
    // keeps rounding errors from building up.
    Changed(localRot, parentNode ? (Quaternion::Inverse(parentNode->rotation()) * q).Normalized() : q);
}

Vector3 Node::lossyScale() const
{
    return parentNode ? Vector3::Scale(parentNode->lossyScale(), localScl) : localScl;
}

} // namespace engine

