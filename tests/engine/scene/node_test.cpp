/*
 * Exercises the scene graph from the outside: component callbacks, parent and child transforms,
 * the singleton slot and coroutine routines. Tests build nodes through the fixture, which resets
 * the engine on both sides so nodes and routines do not carry over. Time moves only when a test
 * calls Frame(), and deferred destruction takes effect when the frame ends. Callback order is read
 * from a list of names that the probe component fills.
 */
#include "engine/scene/node.h"

#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/singleton_component.h"
#include "tests/support/engine_state.h"

using namespace engine;

namespace {

struct Probe : Component {
    std::vector<std::string>* calls;
    explicit Probe(std::vector<std::string>* c) : calls(c) {}
    void Awake() override { calls->push_back("Awake"); }
    void OnEnable() override { calls->push_back("OnEnable"); }
    void Start() override { calls->push_back("Start"); }
    void Update() override { calls->push_back("Update"); }
    void OnDisable() override { calls->push_back("OnDisable"); }
    void OnDestroy() override { calls->push_back("OnDestroy"); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
    }
    std::vector<std::string> calls; // outlives the probes, which TearDown destroys
    void Frame()
    {
        StepFrame(1.0f / 60);
        FinishFrame();
    }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST_F(SceneTest, LifecycleRunsInOrderAndDestroyIsDeferred)
{
    Node* n = Node::Create("n");
    // On an active node Awake and OnEnable run inside AddComponent. Start waits for the next
    // frame, where it comes just before the first Update.
    n->AddComponent<Probe>(&calls);
    EXPECT_EQ(calls, (std::vector<std::string>{"Awake", "OnEnable"}));
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update"}));
    calls.clear();
    // Destroy only queues the node, so it can still be read until EndFrame runs the teardown
    // callbacks. Do not use the pointer after that.
    Node::Destroy(n);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(n->IsDestroyed());
    SceneManager::EndFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    EXPECT_TRUE(SceneManager::Roots().empty());
}

TEST_F(SceneTest, InactiveNodeWakesOnActivation)
{
    Node* parent = Node::Create("p");
    Node* child = Node::Create("c", parent);
    // The child's own flag stays on, but an inactive ancestor is enough to hold back even Awake.
    parent->SetActive(false);
    child->AddComponent<Probe>(&calls);
    EXPECT_TRUE(calls.empty());
    Frame();
    EXPECT_TRUE(calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"Awake", "OnEnable"}));
    child->SetActive(false);
    EXPECT_EQ(calls.back(), "OnDisable");
}

TEST_F(SceneTest, WorldTransformThroughScaledRotatedParent)
{
    Node* parent = Node::Create("p");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    parent->SetLocalScale({2, 2, 2});
    Node* child = Node::Create("c", parent);
    child->SetLocalPosition({1, 0, 0});
    // Scale, then rotate, then translate: (1,0,0) becomes (2,0,0), turns 90 degrees into (0,2,0),
    // and lands at (10,2,0).
    ExpectNear(child->position(), {10, 2, 0});
    child->SetPosition({10, 4, 0});
    // The inverse order: (10,4,0) less the parent's position is (0,4,0), turned back it is
    // (4,0,0), and halved it is (2,0,0).
    ExpectNear(child->localPosition(), {2, 0, 0});
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({3, -1, 0.5f})), {3, -1, 0.5f});
}

TEST_F(SceneTest, SetParentKeepsWorldPlacement)
{
    Node* a = Node::Create("a");
    a->SetLocalPosition({5, 5, 0});
    a->SetLocalRotation(Quaternion::Euler(0, 0, 45));
    // The scale differs only along z, the axis both nodes rotate about, so no shear arises and b
    // can keep its world scale exactly, with a local scale of (0.5, 0.5, 1).
    a->SetLocalScale({2, 2, 1});
    Node* b = Node::Create("b");
    b->SetLocalPosition({1, 2, 3});
    b->SetLocalRotation(Quaternion::Euler(0, 0, 30));
    b->SetParent(a, true);
    ExpectNear(b->position(), {1, 2, 3});
    EXPECT_NEAR(Quaternion::Angle(b->rotation(), Quaternion::Euler(0, 0, 30)), 0.0f, 0.05f);
    ExpectNear(b->lossyScale(), {1, 1, 1});
    b->SetParent(nullptr, false);
    // A root has no parent transform, so its world and local positions must agree.
    ExpectNear(b->position(), b->localPosition());
}

TEST_F(SceneTest, QuaternionSignDoesNotChangeTheRotation)
{
    Quaternion q = Quaternion::Euler(10, 20, 30);
    // Negating all four components gives the same rotation. An angle taken from the signed dot
    // product of -1 would come out as 360 degrees instead of 0.
    Quaternion neg{-q.x, -q.y, -q.z, -q.w};
    EXPECT_NEAR(Quaternion::Angle(q, neg), 0.0f, 1e-3f);
    ExpectNear(q * Vector3{1, 2, 3}, neg * Vector3{1, 2, 3});
    Vector3 e = Quaternion::Euler(0, 0, 270).EulerAngles();
    EXPECT_NEAR(e.z, 270.0f, 1e-3f);
}

namespace {
struct Manager : SingletonComponent<Manager> {
    int awakes = 0;
    void OnAwake() override { ++awakes; }
};
} // namespace

TEST_F(SceneTest, NewestSingletonWinsAndLogsItsType)
{
    Log::SetCapture(true);
    Log::ClearCaptured();
    Manager* first = Node::Create("m1")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), first);
    Manager* second = Node::Create("m2")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), second);
    EXPECT_TRUE(Log::CapturedContains("Manager"));
    // Quitting empties the slot although the test has destroyed neither node.
    SceneManager::BroadcastApplicationQuit();
    EXPECT_EQ(Manager::Instance(), nullptr);
    Log::SetCapture(false);
}

TEST_F(SceneTest, DestroyedSingletonLeavesItsSlotAtOnce)
{
    Node* n = Node::Create("m");
    n->AddComponent<Manager>();
    // No EndFrame follows, so the slot must be cleared within this call.
    Node::DestroyImmediate(n);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

namespace {
struct Runner : Component {
    int steps = 0;
    Routine Count()
    {
        // Never returns by itself, so it ends only when its component is disabled or destroyed.
        for (;;) {
            ++steps;
            co_await Wait::NextFrame();
        }
    }
    Routine Inner(int* done)
    {
        co_await Wait::Seconds(0.1f);
        *done = 1;
    }
    Routine Outer(int* done, bool* after)
    {
        co_await Inner(done);
        *after = true;
    }
};
} // namespace

TEST_F(SceneTest, RoutinesStopWithDisableAndDestroy)
{
    Node* n = Node::Create("r");
    Runner* r = n->AddComponent<Runner>();
    r->StartRoutine(r->Count());
    // StartRoutine runs the body up to its first co_await, which gives one step before any frame;
    // two frames then make three.
    EXPECT_EQ(r->steps, 1);
    Frame();
    Frame();
    EXPECT_EQ(r->steps, 3);
    r->SetEnabled(false);
    Frame();
    EXPECT_EQ(r->steps, 3);
    r->SetEnabled(true);
    // The handle is kept because the component is gone after EndFrame and can no longer be asked.
    RoutineHandle h = r->StartRoutine(r->Count());
    EXPECT_TRUE(h.IsRunning());
    Node::Destroy(n);
    SceneManager::EndFrame();
    EXPECT_FALSE(h.IsRunning());
    Frame();
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
}

TEST_F(SceneTest, NestedRoutineResumesItsCaller)
{
    Runner* r = Node::Create("r")->AddComponent<Runner>();
    int done = 0;
    bool after = false;
    r->StartRoutine(r->Outer(&done, &after));
    // Five frames are about 0.083 s, short of the 0.1 s wait, and eight are about 0.133 s. Six
    // would fall right on the limit, where float rounding could decide the result.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(done, 0);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(after);
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
}
