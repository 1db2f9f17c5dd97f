#include "engine/tween/sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "tests/engine/tween/tween_test_support.h"

using namespace engine;
using tween_test::TweenFixture;

namespace {
class SequenceTest : public TweenFixture {};

void ExpectVectorNear(Vector3 a, Vector3 b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST_F(SequenceTest, AppendJoinInsertAndIntervalsPlaceStepsOnTheTimeline)
{
    float x = 0, y = 0, z = 0, w = 0;
    std::vector<float> calledAt;
    float clock = 0;
    Sequence s = Sequence::Create()
                     .Append(FloatTo(x, 1, 1.0f))        // 0 .. 1
                     .AppendInterval(0.5f)               // 1 .. 1.5
                     .Append(FloatTo(y, 1, 1.0f))        // 1.5 .. 2.5
                     .Join(FloatTo(z, 1, 0.5f))          // 1.5 .. 2
                     .Insert(0.25f, FloatTo(w, 1, 0.5f)) // 0.25 .. 0.75
                     .InsertCallback(1.2f, [&] { calledAt.push_back(clock); });
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    struct Row {
        float t, x, y, z, w;
    };
    const Row rows[] = {
        {0.25f, 0.25f, 0, 0, 0},   {0.5f, 0.5f, 0, 0, 0.5f},  {1.25f, 1, 0, 0, 1},
        {1.75f, 1, 0.25f, 0.5f, 1}, {2.0f, 1, 0.5f, 1, 1},    {2.5f, 1, 1, 1, 1},
    };
    for (const Row& r : rows) {
        float dt = r.t - clock;
        clock = r.t; // read by the callback during the tick
        Step(dt);
        SCOPED_TRACE("t=" + std::to_string(r.t));
        EXPECT_NEAR(x, r.x, 1e-5f);
        EXPECT_NEAR(y, r.y, 1e-5f);
        EXPECT_NEAR(z, r.z, 1e-5f);
        EXPECT_NEAR(w, r.w, 1e-5f);
    }
    ASSERT_EQ(calledAt.size(), 1u);
    EXPECT_FLOAT_EQ(calledAt[0], 1.25f); // the first tick past 1.2 s
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(SequenceTest, LeftoverTimeFlowsIntoNextStep)
{
    // Three 0.1 s steps on one value, then one long tick: no step may swallow the rest of the frame.
    float v = 0;
    Sequence s = Sequence::Create()
                     .Append(FloatTo(v, 1, 0.1f))
                     .Append(FloatTo(v, 2, 0.1f))
                     .Append(FloatTo(v, 3, 0.1f));
    Step(0.25f);
    EXPECT_NEAR(v, 2.5f, 1e-5f); // the third step read its start (2) when it was reached
    Step(0.1f);
    EXPECT_FLOAT_EQ(v, 3.0f);
    EXPECT_FALSE(s.IsActive()); // auto-killed

    // The same for the loops of a single tween.
    float u = 0;
    Tween t = FloatTo(u, 1, 1.0f).SetLoops(3, LoopType::Restart);
    Step(1.25f);
    EXPECT_NEAR(u, 0.25f, 1e-5f);
    EXPECT_EQ(t.CompletedLoops(), 1);
    Step(2.0f);
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_TRUE(t.IsComplete());
}

TEST_F(SequenceTest, EaseAppliesToTheWholeTimeline)
{
    float x = 0, y = 0;
    Sequence::Create().Append(FloatTo(x, 1, 1.0f)).Append(FloatTo(y, 1, 1.0f)).SetEase(Ease::InQuad);
    Step(1.0f); // half the timeline: InQuad(0.5) * 2 s = 0.5 s into it
    EXPECT_NEAR(x, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    Step(0.5f); // InQuad(0.75) * 2 s = 1.125 s
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_NEAR(y, 0.125f, 1e-5f);
}

TEST_F(SequenceTest, RestartLoopsStartAgainFromTheStartValues)
{
    // The selection pulse: shrink, hold, grow, looping from the beginning.
    Node* tile = Node::Create("tile");
    tile->SetLocalScale(Vector3::one());
    int loopsSeen = 0, completed = 0;
    Sequence pulse = Sequence::Create()
                         .Append(Tween::Scale(tile, 0.5f, 1.0f).SetEase(Ease::Linear))
                         .AppendInterval(1.0f)
                         .Append(Tween::Scale(tile, 2.0f, 1.0f).SetEase(Ease::Linear))
                         .AppendCallback([&] { ++loopsSeen; })
                         .SetLoops(-1, LoopType::Restart)
                         .OnComplete([&] { ++completed; });
    Step(2.5f);
    EXPECT_NEAR(tile->localScale().x, 1.25f, 1e-5f); // 0.5 -> 2 halfway
    Step(1.0f);                                        // 3.5 s: the second loop, 0.5 s in
    EXPECT_EQ(loopsSeen, 1);
    EXPECT_NEAR(tile->localScale().x, 0.75f, 1e-5f); // from 1 again, not from 2
    for (int i = 0; i < 60; ++i) Step(0.1f);
    EXPECT_EQ(loopsSeen, 3);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(pulse.IsPlaying());
}

TEST_F(SequenceTest, YoyoPlaysEveryOtherLoopBackwards)
{
    // Two steps on one value: going back, the later step is undone before the earlier one moves.
    float v = 0;
    int completed = 0;
    Sequence s = Sequence::Create()
                     .Append(FloatTo(v, 1, 1.0f))
                     .Append(FloatTo(v, 3, 1.0f))
                     .SetLoops(2, LoopType::Yoyo)
                     .OnComplete([&] { ++completed; });
    const std::pair<float, float> rows[] = {{0.5f, 0.5f}, {1.5f, 2.0f}, {2.5f, 2.0f}, {3.5f, 0.5f}, {4.0f, 0.0f}};
    float clock = 0;
    for (auto [t, expected] : rows) {
        Step(t - clock);
        clock = t;
        EXPECT_NEAR(v, expected, 1e-5f) << "t=" << t;
    }
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(s.IsActive());

    // A single tween eases the reversed position: OutQuad at 0.5 on the way back.
    float u = 0;
    Tween::Float([&] { return u; }, [&](float a) { u = a; }, 1, 1.0f).SetLoops(2, LoopType::Yoyo);
    Step(1.5f);
    EXPECT_NEAR(u, 0.75f, 1e-5f);
}

TEST_F(SequenceTest, RewindRestoresStartValuesAndPauses)
{
    // A jiggle: rotate there and back while the depth moves over the whole sequence.
    Node* tile = Node::Create("tile");
    tile->SetLocalEulerAngles({0, 0, 90});
    tile->SetLocalPosition({1, 2, -1});
    float never = 7;
    Sequence jiggle = Sequence::Create()
                          .Append(Tween::LocalRotate(tile, Vector3(0, 0, 81), 0.1f))
                          .Append(Tween::LocalRotate(tile, Vector3(0, 0, 99), 0.2f))
                          .Append(Tween::LocalRotate(tile, Vector3(0, 0, 90), 0.1f))
                          .Insert(0, Tween::LocalMoveZ(tile, 0, 0.4f))
                          .Insert(10, FloatTo(never, 0, 1.0f))
                          .SetAutoKill(false);
    Step(0.2f);
    EXPECT_NE(tile->localEulerAngles().z, 90.0f);
    EXPECT_NE(tile->localPosition().z, -1.0f);
    jiggle.Rewind();
    EXPECT_NEAR(tile->localEulerAngles().z, 90.0f, 1e-3f);
    ExpectVectorNear(tile->localPosition(), {1, 2, -1});
    EXPECT_FLOAT_EQ(never, 7.0f); // a step never reached is not touched
    EXPECT_FALSE(jiggle.IsPlaying());
    EXPECT_TRUE(jiggle.IsActive());
    Step(0.2f);
    ExpectVectorNear(tile->localPosition(), {1, 2, -1}); // paused

    // Played again it swings 90 -> 81 -> 99 -> 90, never the long way round.
    jiggle.Play();
    float lo = 360, hi = 0;
    for (int i = 0; i < 5; ++i) {
        Step(0.1f);
        float z = tile->localEulerAngles().z;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    EXPECT_NEAR(lo, 81.0f, 1e-2f);
    EXPECT_NEAR(hi, 99.0f, 1e-2f);
    EXPECT_NEAR(tile->localEulerAngles().z, 90.0f, 1e-2f);
}

TEST_F(SequenceTest, KillStopsWithoutCompletingUnlessAsked)
{
    float a = 0, b = 0;
    int doneA = 0, doneB = 0, killedA = 0;
    Sequence sa = Sequence::Create().Append(FloatTo(a, 1, 1.0f)).OnComplete([&] { ++doneA; }).OnKill([&] { ++killedA; });
    Sequence sb = Sequence::Create().Append(FloatTo(b, 1, 1.0f)).AppendCallback([&] { b += 10; }).OnComplete([&] {
        ++doneB;
    });
    Step(0.5f);
    sa.Kill();
    sb.Kill(true);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 11.0f); // end value plus the callback not yet passed
    Step(1.0f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(killedA, 1);
    EXPECT_EQ(doneB, 1);
    EXPECT_FALSE(sa.IsActive());
    EXPECT_FALSE(sb.IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(SequenceTest, AutoKillOnByDefaultAndOffKeepsItForReplay)
{
    float a = 0, b = 0;
    Sequence killed = Sequence::Create().Append(FloatTo(a, 1, 0.5f));
    Sequence kept = Sequence::Create().Append(FloatTo(b, 1, 0.5f)).SetAutoKill(false);
    Step(0.6f);
    EXPECT_FALSE(killed.IsActive());
    EXPECT_TRUE(kept.IsActive());
    EXPECT_TRUE(kept.IsComplete());
    EXPECT_FALSE(kept.IsPlaying());
    EXPECT_EQ(TweenManager::ActiveCount(), 1);
    kept.Play(); // a completed sequence needs Restart
    Step(0.1f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    kept.Restart();
    EXPECT_FLOAT_EQ(b, 0.0f);
    Step(0.25f);
    EXPECT_NEAR(b, 0.5f, 1e-5f);
}

TEST_F(SequenceTest, DestroyedTargetsAreKilledAndNeverTouched)
{
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    int done = 0;
    Sequence s = Sequence::Create()
                     .Append(Tween::LocalMove(a, {1, 0, 0}, 1.0f))
                     .Join(Tween::LocalMove(b, {2, 0, 0}, 1.0f))
                     .OnComplete([&] { ++done; });
    Tween alone = Tween::Scale(a, 3.0f, 1.0f);
    Step(0.5f);
    Node::Destroy(a);
    SceneManager::EndFrame(); // the node's memory is gone now
    EXPECT_FALSE(alone.IsActive());
    Step(0.6f);
    // The other node's step finishes, the sequence completes, and nothing touched the freed node.
    EXPECT_FLOAT_EQ(b->localPosition().x, 2.0f);
    EXPECT_EQ(done, 1);

    // A sequence bound to a destroyed owner dies with it; so do tweens killed by target.
    Node* owner = Node::Create("owner");
    Node* c = Node::Create("c");
    Sequence bound = Sequence::Create().Append(Tween::LocalMove(c, {5, 0, 0}, 1.0f)).SetTarget(owner);
    Tween byTarget = Tween::Scale(c, 2.0f, 1.0f);
    EXPECT_EQ(TweenManager::KillTarget(c), 2); // the nested step and the lone tween
    Node::DestroyImmediate(owner);
    Step(0.5f);
    EXPECT_FALSE(bound.IsActive());
    EXPECT_FALSE(byTarget.IsActive());
    EXPECT_FLOAT_EQ(c->localPosition().x, 0.0f);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(SequenceTest, ZeroLengthEndlessLoopIsRefused)
{
    int calls = 0;
    Sequence s = Sequence::Create().AppendCallback([&] { ++calls; }).SetLoops(-1);
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(Log::CapturedContains("endless loop of zero length"));

    float v = 0;
    Tween t = FloatTo(v, 4, 0).SetLoops(-1);
    Step(0.1f);
    EXPECT_FLOAT_EQ(v, 4.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(SequenceTest, NestedTweensReadStartValuesWhenReached)
{
    // A value changed before its step is reached is where that step starts from.
    float v = 0;
    Sequence s = Sequence::Create()
                     .AppendInterval(1.0f)
                     .AppendCallback([&] { v = 10; })
                     .Append(FloatTo(v, 20, 1.0f));
    Step(1.5f);
    EXPECT_NEAR(v, 15.0f, 1e-4f);

    // A tween already playing on its own, or already in a sequence, is refused.
    float u = 0;
    Tween running = FloatTo(u, 1, 1.0f);
    Step(0.1f);
    Sequence other = Sequence::Create().Append(running);
    EXPECT_FLOAT_EQ(other.Duration(), 0.0f);
    EXPECT_TRUE(Log::CapturedContains("already started"));
    EXPECT_TRUE(running.IsPlaying());
}

TEST_F(SequenceTest, PrependShiftsEverythingLater)
{
    float a = 0, b = 0;
    Sequence s = Sequence::Create().Append(FloatTo(a, 1, 1.0f)).Prepend(FloatTo(b, 1, 0.5f)).PrependInterval(0.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
    Step(0.75f);
    EXPECT_NEAR(b, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(a, 0.0f);
    Step(0.75f);
    EXPECT_NEAR(a, 0.5f, 1e-5f);
}

TEST_F(SequenceTest, CallbacksMayStartAndKillTweensDuringTheTick)
{
    float a = 0, b = 0;
    Tween later;
    Sequence::Create().Append(FloatTo(a, 1, 0.1f)).AppendCallback([&] {
        TweenManager::KillAll();
        later = FloatTo(b, 1, 1.0f);
    });
    Step(0.2f);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_TRUE(later.IsActive()); // made after the kill, it starts next tick
    Step(0.5f);
    EXPECT_NEAR(b, 0.5f, 1e-5f);
}
