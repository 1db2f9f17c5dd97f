#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/scene/node.h"
#include "tests/engine/tween/tween_test_support.h"

using namespace engine;
using tween_test::TweenFixture;

namespace {
class TweenTest : public TweenFixture {};

struct Fader : Component {
    float alpha = 1;
};

// The Component part does not start at the object's address.
struct Listener {
    virtual ~Listener() = default;
    int heard = 0;
};
struct MultiFader : Listener, Component {
    float alpha = 1;
};
} // namespace

TEST_F(TweenTest, DefaultEaseIsOutQuadAndDelayDefersTheStartValue)
{
    float v = 0;
    int started = 0, updates = 0, done = 0;
    Tween t = Tween::Float([&] { return v; }, [&](float x) { v = x; }, 10, 1.0f)
                  .SetDelay(0.5f)
                  .OnStart([&] { ++started; })
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++done; });
    Step(0.25f);
    EXPECT_EQ(started, 0);
    v = 2; // changed during the delay: the tween starts from here
    Step(0.75f);
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(v, 2 + 8 * 0.75f, 1e-4f); // OutQuad at 0.5
    Step(1.0f);
    EXPECT_FLOAT_EQ(v, 10.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(updates, 2); // none during the delay
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RelativeFromAndAlphaVariants)
{
    float a = 5, b = 0;
    Color c(1, 0, 0, 1);
    FloatTo(a, 3, 1.0f).SetRelative();
    FloatTo(b, 1, 1.0f).From(4.0f, true);
    EXPECT_FLOAT_EQ(b, 4.0f); // set at once
    Tween::Alpha([&] { return c; }, [&](Color x) { c = x; }, 0.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_FLOAT_EQ(a, 6.5f);
    EXPECT_FLOAT_EQ(b, 2.5f);
    EXPECT_EQ(c, Color(1, 0, 0, 0.5f)); // only the alpha moves

    // A start value of the wrong kind is refused with a warning and the target is read instead.
    float d = 1;
    FloatTo(d, 2, 1.0f).From(Vector3(9, 9, 9));
    EXPECT_TRUE(Log::CapturedContains("Tween.From"));
    Step(0.5f);
    EXPECT_FLOAT_EQ(d, 1.5f);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale)
{
    float scaled = 0, real = 0;
    FloatTo(scaled, 1, 1.0f);
    FloatTo(real, 1, 1.0f).SetUpdate(true);
    Time::timeScale = 0;
    StepFrame(0.25f);
    FinishFrame();
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(real, 0.25f);
}

TEST_F(TweenTest, NodeTweensMoveWorldAndLocalProperties)
{
    Node* parent = Node::Create("parent");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalScale({2, 2, 1});
    Node* child = Node::Create("child", parent);
    Tween::Move(child, {14, 4, 0}, 1.0f).SetEase(Ease::Linear);
    Tween::Scale(parent, 4.0f, 1.0f).SetEase(Ease::Linear).SetDelay(2.0f);
    Step(0.5f);
    EXPECT_NEAR(child->position().x, 12.0f, 1e-4f);
    EXPECT_NEAR(child->localPosition().x, 1.0f, 1e-4f); // world 12 is local 1 under a scale of 2
    Step(0.5f);
    EXPECT_NEAR(child->position().y, 4.0f, 1e-4f);

    // Separate axes of one scale, joined as a fit animation does: each leaves the other axes alone.
    Node* board = Node::Create("board");
    board->SetLocalScale({1, 1, 7});
    Sequence::Create()
        .Append(Tween::ScaleX(board, 3, 1.0f).SetEase(Ease::Linear))
        .Join(Tween::ScaleY(board, 2, 1.0f).SetEase(Ease::Linear));
    Step(0.5f);
    EXPECT_EQ(board->localScale(), Vector3(2, 1.5f, 7));

    // Rotations take the shortest way: 350 -> 10 passes 0, not 180.
    Node* r = Node::Create("r");
    r->SetLocalEulerAngles({0, 0, 350});
    Tween::LocalRotate(r, Vector3(0, 0, 10), 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    float z = r->localEulerAngles().z;
    EXPECT_TRUE(z < 0.01f || z > 359.99f) << z;
}

TEST_F(TweenTest, TweensBoundToAComponentDieWithIt)
{
    Node* n = Node::Create("fader");
    Fader* f = n->AddComponent<Fader>();
    Tween t = Tween::Alpha([f] { return f->alpha; }, [f](float a) { f->alpha = a; }, 0.0f, 1.0f).SetTarget(f);
    Step(0.5f);
    EXPECT_LT(f->alpha, 1.0f);
    Node::Destroy(f);
    SceneManager::EndFrame();
    Step(0.5f); // must not call the setter on the destroyed component
    EXPECT_FALSE(t.IsActive());

    // Killing by target finds a component however its class is laid out.
    MultiFader* m = Node::Create("multi")->AddComponent<MultiFader>();
    Tween u = Tween::Float([m] { return m->alpha; }, [m](float a) { m->alpha = a; }, 0.0f, 1.0f).SetTarget(m);
    EXPECT_EQ(TweenManager::KillTarget(m), 1);
    EXPECT_FALSE(u.IsActive());
}

TEST_F(TweenTest, MissingNodeGivesAnEmptyHandleThatIsSafeToUse)
{
    Tween t = Tween::Move(nullptr, {1, 1, 1}, 1.0f).SetEase(Ease::OutSine).OnComplete([] {});
    EXPECT_FALSE(t.Valid());
    EXPECT_FALSE(t.IsActive());
    t.Pause().Play().Rewind().Complete().Kill();
    EXPECT_TRUE(Log::CapturedContains("Tween.Move"));
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, CompleteAndRewindOnASingleTween)
{
    float v = 0;
    int done = 0;
    Tween t = FloatTo(v, 8, 1.0f).SetLoops(2, LoopType::Yoyo).SetAutoKill(false).OnComplete([&] { ++done; });
    Step(0.5f);
    t.Complete(); // the yoyo ends where it began
    EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_EQ(done, 1);
    t.Restart();
    Step(0.25f);
    EXPECT_FLOAT_EQ(v, 2.0f);
    t.Rewind();
    EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_FALSE(t.IsPlaying());

    // An endless tween completes at the end of the loop it is in.
    float u = 0;
    Tween endless = FloatTo(u, 1, 1.0f).SetLoops(-1);
    Step(2.5f);
    endless.Complete();
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FALSE(endless.IsActive());
}

// A still window sleeps unless a tween plays that can show: a loop on a node out of the active
// scene, or on a component there, neither counts nor reports a change; a free value tween does.
TEST_F(TweenTest, PlayingTweensCountForTheStillWindowOnlyWhereTheyCanShow)
{
    Node* screen = Node::Create("screen");
    Node* pulse = Node::Create("pulse", screen);
    auto* owner = screen->AddComponent<Component>();
    Sequence loop =
        Sequence::Create().Append(Tween::Scale(pulse, 1.1f, 0.3f)).SetLoops(-1).SetTarget(pulse).SetAutoKill(false);
    Sequence owned = Sequence::Create().AppendInterval(0.5f).SetLoops(-1).SetTarget(owner).SetAutoKill(false);
    EXPECT_TRUE(TweenManager::AnyPlaying());
    screen->SetActive(false);
    EXPECT_FALSE(TweenManager::AnyPlaying());
    const uint64_t revision = Node::Revision();
    Step(0.1f);
    EXPECT_EQ(Node::Revision(), revision); // the hidden pulse grew, unseen
    EXPECT_GT(pulse->localScale().x, 1.0f);

    screen->SetActive(true);
    EXPECT_TRUE(TweenManager::AnyPlaying());
    const uint64_t shown = Node::Revision();
    Step(0.1f);
    EXPECT_GT(Node::Revision(), shown);

    screen->SetActive(false);
    float v = 0;
    FloatTo(v, 1, 1);
    EXPECT_TRUE(TweenManager::AnyPlaying()); // bound to nothing: it may show anywhere
    loop.Kill();
    owned.Kill();
}
