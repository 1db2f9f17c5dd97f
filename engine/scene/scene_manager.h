#pragma once
// Owns the root nodes, runs the component hooks each frame, loads scenes by build index.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace engine {

class Node;
class Component;

// Progress of an asynchronous scene load; done once the load has happened at the end of a frame.
struct AsyncOperation {
    bool isDone = false;
};

class SceneManager {
public:
    // A scene is a builder function that creates its root nodes.
    static void RegisterScene(int buildIndex, const std::string& name, std::function<void()> build);
    // Replaces every non-persistent root with the scene's nodes now, then raises sceneLoaded.
    static void LoadScene(int buildIndex);
    // Loads at the end of the current frame.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static int ActiveSceneBuildIndex();
    // Keeps a node (moved to the root) across scene loads.
    static void DontDestroyOnLoad(Node* node);

    static Event<int>& sceneLoaded(); // argument: build index

    static const std::vector<std::unique_ptr<Node>>& Roots();
    // Runs Start (once) and Update on every active, enabled component, then LateUpdate.
    static void Update();
    static void LateUpdate();
    // Applies deferred destroys and pending scene loads, and frees what DestroyImmediate detached.
    static void EndFrame();

    static void BroadcastApplicationQuit();
    static void BroadcastApplicationFocus(bool focused);
    static void BroadcastApplicationPause(bool paused);

    // Destroys everything and forgets the registered scenes (tests start from nothing).
    static void Reset();

    // Finds the first active root or descendant with this name.
    static Node* FindNode(const std::string& name);

private:
    friend class Node;
    static void AddRoot(std::unique_ptr<Node> node);
    static std::unique_ptr<Node> TakeRoot(Node* node);
    static void QueueDestroy(Node* node);
    static void QueueDestroy(Component* component);
    static void Bury(std::unique_ptr<Node> node);
    static void Bury(std::unique_ptr<Component> component);
    static void ForEachActiveComponent(const std::function<void(Component&)>& f);
};

// Named layers (32 at most), as the collision query and cameras filter by them.
class Layers {
public:
    // -1 when no layer has that name.
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
    // Returns the layer with this name, giving it the first free index when it is new.
    static int Define(const std::string& name);
};

} // namespace engine
