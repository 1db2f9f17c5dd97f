/*
 * Holds the scene state behind the static methods of SceneManager and Layers: roots, registered
 * builders, queued destroys and a pending load. Update, LateUpdate and the focus and pause
 * broadcasts go through one walk that gathers components first and calls hooks second. Queued
 * destroys and asynchronous loads wait for EndFrame, which applies them in that order and then
 * frees the graveyards. Changes to the root list raise Node::treeEpoch, which tells the walk that
 * its kept list is stale.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>
#include <deque>
#include <map>

#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace engine {
namespace {
struct SceneEntry {
    std::string name;
    std::function<void()> build;
};
// The roots and both graveyards own their objects; the pending lists hold plain pointers to
// objects owned elsewhere.
struct SceneState {
    std::vector<std::unique_ptr<Node>> roots;
    std::vector<Node*> pendingNodeDestroys;
    std::vector<Component*> pendingComponentDestroys;
    std::vector<std::unique_ptr<Node>> graveyard;
    std::vector<std::unique_ptr<Component>> componentGraveyard;
    std::map<int, SceneEntry> scenes;
    int activeScene = -1;
    // -1 means nothing is pending; EndFrame loads for values of 0 and up.
    int pendingLoad = -1;
    std::vector<std::shared_ptr<AsyncOperation>> pendingOps;
    Event<int> sceneLoaded;
    std::vector<std::string> layerNames = std::vector<std::string>(32);
};
// Built on first use, so other static objects may call in during their own construction.
SceneState& S()
{
    static SceneState state = [] {
        SceneState s;
        s.layerNames[0] = "Default";
        s.layerNames[5] = "UI";
        return s;
    }();
    return state;
}
} // namespace

void SceneManager::RegisterScene(int buildIndex, const std::string& name, std::function<void()> build)
{
    // Registering an index again replaces its earlier entry.
    S().scenes[buildIndex] = {name, std::move(build)};
}

void SceneManager::LoadScene(int buildIndex)
{
    auto it = S().scenes.find(buildIndex);
    // Checked before anything is destroyed, so an unknown index leaves the current scene as it is.
    if (it == S().scenes.end()) {
        Log::Error("SceneManager: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // Everything not kept across loads goes now; the new scene's nodes are added after.
    std::vector<Node*> doomed;
    // The pointers are copied out first, as destroying nodes may change the roots vector.
    for (auto& r : S().roots)
        if (!r->persistent) doomed.push_back(r.get());
    for (Node* n : doomed) Node::DestroyImmediate(n);
    // Set before the builder runs, so hooks and listeners already see the new index.
    S().activeScene = buildIndex;
    it->second.build();
    S().sceneLoaded.Invoke(buildIndex);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex)
{
    auto op = std::make_shared<AsyncOperation>();
    // One slot: a later request in the same frame replaces the index.
    S().pendingLoad = buildIndex;
    S().pendingOps.push_back(op);
    return op;
}

int SceneManager::ActiveSceneBuildIndex() { return S().activeScene; }

void SceneManager::DontDestroyOnLoad(Node* node)
{
    if (!node) return;
    // LoadScene looks at the persistent flag of roots alone, so a child has to become a root to be
    // kept.
    if (node->parent()) node->SetParent(nullptr, true);
    node->persistent = true;
}

Event<int>& SceneManager::sceneLoaded() { return S().sceneLoaded; }

const std::vector<std::unique_ptr<Node>>& SceneManager::Roots() { return S().roots; }

void SceneManager::AddRoot(std::unique_ptr<Node> node)
{
    node->parentNode = nullptr;
    // Makes the next outermost walk collect again, so the new root's components are found.
    ++Node::treeEpoch;
    S().roots.push_back(std::move(node));
}

// Hands ownership to the caller and keeps the order of the other roots; null when the node is not
// a root.
std::unique_ptr<Node> SceneManager::TakeRoot(Node* node)
{
    auto& roots = S().roots;
    for (auto it = roots.begin(); it != roots.end(); ++it)
        if (it->get() == node) {
            // Moved out before the erase, which would otherwise delete the node.
            auto owned = std::move(*it);
            roots.erase(it);
            ++Node::treeEpoch;
            return owned;
        }
    return nullptr;
}

// The same pointer may be queued more than once; EndFrame skips what is already destroyed.
void SceneManager::QueueDestroy(Node* node) { S().pendingNodeDestroys.push_back(node); }
void SceneManager::QueueDestroy(Component* component) { S().pendingComponentDestroys.push_back(component); }
void SceneManager::Bury(std::unique_ptr<Node> node) { S().graveyard.push_back(std::move(node)); }
void SceneManager::Bury(std::unique_ptr<Component> component) { S().componentGraveyard.push_back(std::move(component)); }

void SceneManager::ForEachActiveComponent(const std::function<void(Component&)>& f)
{
    // Collect first: hooks may create or destroy nodes, which must not disturb this walk. The lists
    // are kept between frames (one per nesting level, as a hook may start another walk).
    static std::deque<std::vector<Component*>> lists;
    static size_t depth = 0;
    // A deque keeps references to its elements valid when it grows at the end, so an outer walk's
    // list survives a nested walk adding its own.
    if (lists.size() <= depth) lists.emplace_back();
    std::vector<Component*>& list = lists[depth];
    // The outermost walk reuses its list while the tree stays as it was (a still scene, frame after frame).
    static uint64_t listEpoch = ~uint64_t(0);
    const bool outermost = depth == 0;
    // Restores the depth on every way out, including an exception from a hook.
    struct Nesting {
        size_t& depth;
        explicit Nesting(size_t& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(depth);
    // The epoch describes the outermost list alone, so nested walks collect afresh. A component
    // that becomes enabled or awoken enters a kept list only after treeEpoch has moved.
    if (!outermost || listEpoch != Node::treeEpoch) {
        list.clear();
        for (auto& r : S().roots)
            r->VisitDepthFirst(false, [&](const Node& n) {
                for (auto& c : n.components)
                    if (c->enabled && c->awoken && !c->destroyed) list.push_back(c.get());
                return true;
            });
        if (outermost) listEpoch = Node::treeEpoch;
    }
    // Every owner was active when collected: only a change of the tree since makes it worth asking.
    const uint64_t epoch = outermost ? listEpoch : Node::treeEpoch;
    for (Component* c : list) {
        // DestroyImmediate keeps memory alive until EndFrame, so the flag can be read safely.
        if (c->destroyed || !c->enabled) continue;
        if (Node::treeEpoch != epoch && !c->owner->activeInHierarchy()) continue;
        f(*c);
    }
}

void SceneManager::Update()
{
    if (Node::startPending) {
        // Cleared before the walk, so a Start hook that raises it again gets another pass on the
        // next Update.
        Node::startPending = false;
        ForEachActiveComponent([](Component& c) {
            if (!c.started) {
                // Set before the call, so a walk begun inside Start does not start the component
                // twice.
                c.started = true;
                c.Start();
            }
        });
    }
    ForEachActiveComponent([](Component& c) {
        // A component created during the Start pass may be in this walk without having started; it
        // waits for a later frame.
        if (c.started) c.Update();
    });
}

void SceneManager::LateUpdate()
{
    ForEachActiveComponent([](Component& c) {
        if (c.started) c.LateUpdate();
    });
}

void SceneManager::EndFrame()
{
    SceneState& s = S();
    // Destroys queued while destroying are handled in the same pass.
    while (!s.pendingNodeDestroys.empty() || !s.pendingComponentDestroys.empty()) {
        // Moved out, so hooks can queue more while this batch is walked; the outer loop picks
        // those up.
        auto comps = std::move(s.pendingComponentDestroys);
        s.pendingComponentDestroys.clear();
        for (Component* c : comps) {
            if (c->destroyed) continue;
            Node* owner = c->owner;
            c->RunDestroyHooks();
            // Searched after the hooks, which may have changed the list. The component goes to the
            // graveyard, not freed, since its pointer may occur again in this batch.
            auto& list = owner->components;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == c) {
                    s.componentGraveyard.push_back(std::move(*it));
                    list.erase(it);
                    break;
                }
        }
        auto nodes = std::move(s.pendingNodeDestroys);
        s.pendingNodeDestroys.clear();
        for (Node* n : nodes) {
            // A node may be queued twice, or its parent may have gone first; the graveyard keeps it valid.
            if (!n->destroyed) Node::DestroyImmediate(n);
        }
    }
    // Loading before the graveyards are cleared lets the old scene's nodes be freed in the same
    // frame.
    if (s.pendingLoad >= 0) {
        int index = s.pendingLoad;
        // Reset first, so a load requested by the builder stays pending for the next EndFrame.
        s.pendingLoad = -1;
        LoadScene(index);
        for (auto& op : s.pendingOps) op->isDone = true;
        s.pendingOps.clear();
    }
    s.graveyard.clear();
    s.componentGraveyard.clear();
}

void SceneManager::BroadcastApplicationQuit()
{
    std::vector<Component*> all;
    // Unlike ForEachActiveComponent, this does not test enabled, so disabled components that have
    // awoken are told too.
    for (auto& r : S().roots)
        r->VisitDepthFirst(true, [&](const Node& n) {
            for (auto& c : n.components)
                if (!c->destroyed && c->awoken) all.push_back(c.get());
            return true;
        });
    for (Component* c : all) c->OnApplicationQuit();
}

void SceneManager::BroadcastApplicationFocus(bool focused)
{
    ForEachActiveComponent([&](Component& c) { c.OnApplicationFocus(focused); });
}

void SceneManager::BroadcastApplicationPause(bool paused)
{
    ForEachActiveComponent([&](Component& c) { c.OnApplicationPause(paused); });
}

void SceneManager::Reset()
{
    SceneState& s = S();
    std::vector<Node*> all;
    for (auto& r : s.roots) all.push_back(r.get());
    for (Node* n : all) Node::DestroyImmediate(n);
    // Cleared after the destroys, whose hooks may have queued more. Layer names are left as they
    // are.
    s.pendingNodeDestroys.clear();
    s.pendingComponentDestroys.clear();
    s.graveyard.clear();
    s.componentGraveyard.clear();
    s.scenes.clear();
    s.activeScene = -1;
    s.pendingLoad = -1;
    s.pendingOps.clear();
    s.sceneLoaded.Clear();
    Node::startPending = true;
}

Node* SceneManager::FindNode(const std::string& name)
{
    Node* found = nullptr;
    for (auto& r : S().roots) {
        r->VisitDepthFirst(false, [&](const Node& n) {
            // The visitor sees const nodes, while callers get a mutable pointer.
            if (n.name == name) found = const_cast<Node*>(&n);
            return found == nullptr;
        });
        // The visitor's result ends the search within one root; this ends it across roots.
        if (found) break;
    }
    return found;
}

int Layers::NameToLayer(const std::string& name)
{
    auto& names = S().layerNames;
    for (size_t i = 0; i < names.size(); ++i)
        if (!name.empty() && names[i] == name) return int(i);
    return -1;
}

std::string Layers::LayerToName(int layer)
{
    // The limit equals the size given to layerNames, so the index below stays in range.
    if (layer < 0 || layer >= 32) return "";
    return S().layerNames[size_t(layer)];
}

int Layers::Define(const std::string& name)
{
    int existing = NameToLayer(name);
    if (existing >= 0) return existing;
    auto& names = S().layerNames;
    // Indices 0 to 7 are not handed out: the first new name gets 8, the next 9, up to 31. After
    // that the call logs an error and returns -1.
    for (size_t i = 8; i < names.size(); ++i)
        if (names[i].empty()) {
            names[i] = name;
            return int(i);
        }
    Log::Error("Layers: no free layer for " + name);
    return -1;
}

} // namespace engine
