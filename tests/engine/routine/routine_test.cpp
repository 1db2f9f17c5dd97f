/*
 * Steps the engine frame by frame and checks in which frame a suspended routine resumes and when
 * its coroutine frame is destroyed. The Worker component supplies routines that append to its log,
 * often with the frame number, so the order and timing of resumes can be compared as strings.
 * Routines that may be cancelled hold a Sentinel, whose destructor counts the frames that were
 * freed. The fixture resets the engine before and after each test, since the clock and the
 * scheduler are shared by the whole program.
 */
#include "engine/routine/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "tests/support/engine_state.h"

using namespace engine;

namespace {

// Counts frames destroyed while suspended: a cancelled routine must free its locals.
struct Sentinel {
    // Has to outlive the coroutine frame, because the destructor writes through it.
    int* destroyed;
    ~Sentinel() { ++*destroyed; }
};

struct Worker : Component {
    std::vector<std::string> log;
    int ownFreed = 0;
    int* freed = &ownFreed; // point it outside when the worker itself may be freed

    Routine Waits()
    {
        log.push_back("start");
        co_await Wait::NextFrame();
        log.push_back("next:" + std::to_string(Time::frameCount));
        co_await Wait::Seconds(0.5f);
        log.push_back("seconds:" + std::to_string(Time::frameCount));
        co_await Wait::EndOfFrame();
        log.push_back("endOfFrame");
        co_await Wait::Until([this] { return flag; });
        log.push_back("until");
        co_await Wait::While([this] { return flag; });
        log.push_back("while");
    }
    // Read by both predicates of Waits: Until needs it true, then While holds the routine until it
    // is false again.
    bool flag = false;

    Routine Forever()
    {
        Sentinel s{freed};
        for (;;) co_await Wait::NextFrame();
    }
    Routine Inner()
    {
        Sentinel s{freed};
        co_await Wait::Seconds(100);
    }
    Routine Outer()
    {
        Sentinel s{freed};
        // The inner routine has its own frame and Sentinel, so cancelling this one while it waits
        // here must free two frames. The log line after it would need the full 100 seconds.
        co_await Inner();
        log.push_back("outer resumed");
    }
    Routine RealTime()
    {
        co_await Wait::RealSeconds(0.25f);
        log.push_back("real");
    }
    Routine StopsItself()
    {
        Sentinel s{freed};
        log.push_back("before");
        co_await Wait::NextFrame();
        // The routine is running when it disables its own component, so its frame cannot be
        // destroyed at this point. The code up to the next co_await still runs, and cancellation
        // takes effect there.
        SetEnabled(false);
        log.push_back("after disable");
        co_await Wait::NextFrame();
        log.push_back("never");
    }
    // Both parameters are taken by value, so they are copied into the coroutine frame and remain
    // valid after the caller's temporaries are gone.
    Routine AwaitsTween(TweenHandle t, std::string name)
    {
        co_await t;
        log.push_back(name + ":" + std::to_string(Time::frameCount));
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
    }
    // The default step of 0.125 is exact in binary, so four frames add up to exactly 0.5 s and
    // timed waits end in a predictable frame.
    void Frame(float dt = 0.125f)
    {
        StepFrame(dt);
        FinishFrame();
    }
    Worker* NewWorker() { return Node::Create("worker")->AddComponent<Worker>(); }
};

} // namespace

TEST_F(RoutineTest, EachWaitResumesWhenItShould)
{
    Worker* w = NewWorker();
    w->StartRoutine(w->Waits());
    EXPECT_EQ(w->log, (std::vector<std::string>{"start"})); // runs to its first wait at once
    Frame();                                                // frame 1
    EXPECT_EQ(w->log.back(), "next:1");
    Frame(); // 0.125 s of the 0.5
    Frame();
    Frame();
    EXPECT_EQ(w->log.back(), "next:1");
    Frame(); // frame 5: 0.5 s have passed since frame 1
    EXPECT_EQ(w->log.back(), "endOfFrame"); // the seconds wait ended, then this frame's end resumed it
    EXPECT_EQ(w->log[2], "seconds:5");
    Frame();
    EXPECT_EQ(w->log.back(), "endOfFrame");
    w->flag = true;
    Frame();
    EXPECT_EQ(w->log.back(), "until");
    // Frame 7 logged "until" and moved on to the While wait, which held because the flag was still
    // true. Clearing it lets frame 8 run the routine to its end.
    w->flag = false;
    Frame();
    EXPECT_EQ(w->log.back(), "while");
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
}

TEST_F(RoutineTest, SecondsNeverEndInTheFrameTheyStartAndRealSecondsIgnoreTimeScale)
{
    Worker* w = NewWorker();
    // Scaled time stands still from here on. Seconds(0) must still end, but one frame later, while
    // RealSeconds(0.25) counts unscaled time and needs two frames of 0.125.
    Time::timeScale = 0;
    w->StartRoutine(w->RealTime());
    // The worker is a parameter and not a capture: a capture would live in the temporary lambda,
    // which is gone when the routine resumes, while a parameter is copied into the coroutine
    // frame.
    w->StartRoutine([](Worker* self) -> Routine {
        co_await Wait::Seconds(0);
        self->log.push_back("zero");
    }(w));
    EXPECT_TRUE(w->log.empty());
    Frame();
    EXPECT_EQ(w->log, (std::vector<std::string>{"zero"}));
    Frame();
    EXPECT_EQ(w->log.back(), "real");
}

// A still window sleeps until NextDue: only time-bound waits may give a time, and the earliest counts.
TEST_F(RoutineTest, NextDueIsTheEarliestTimedWaitAndNowForAnyWaitCheckedEveryFrame)
{
    // With no routine waiting the answer is a huge time, meaning that nothing is due.
    EXPECT_GE(RoutineScheduler::NextDue(), 1e29f);
    Worker* w = NewWorker();
    w->StartRoutine(w->Inner()); // 100 s
    w->StartRoutine(w->RealTime());
    EXPECT_FLOAT_EQ(RoutineScheduler::NextDue(), Time::unscaledTime + 0.25f);
    Frame();
    Frame();
    EXPECT_EQ(w->log.back(), "real");
    // The short wait is over, so the 100 s wait is the earliest left. It started at time 0 and its
    // due time has not moved.
    EXPECT_FLOAT_EQ(RoutineScheduler::NextDue(), 100.0f);
    // A scaled clock may change pace: its waits are checked every frame.
    Time::timeScale = 0.5f;
    EXPECT_EQ(RoutineScheduler::NextDue(), Time::unscaledTime);
    Time::timeScale = 1;
    w->StartRoutine(w->Waits()); // waits for the next frame
    EXPECT_EQ(RoutineScheduler::NextDue(), Time::unscaledTime);
    w->flag = true;
    // The first frame ends the NextFrame wait and four more cover the 0.5 s. The flag is already
    // true, so Until passes as well and the routine stays in While.
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_EQ(w->log.back(), "until");
    EXPECT_EQ(RoutineScheduler::NextDue(), Time::unscaledTime); // While checks its predicate
}

TEST_F(RoutineTest, DisableDeactivateAndDestroyCancelAndFreeTheFrames)
{
    struct Case {
        const char* name;
        void (*cancel)(Worker*);
    };
    const Case cases[] = {
        {"disable", [](Worker* w) { w->SetEnabled(false); }},
        {"deactivate parent", [](Worker* w) { w->node()->parent()->SetActive(false); }},
        {"destroy", [](Worker* w) { Node::Destroy(w->node()); }},
        {"destroy immediate", [](Worker* w) { Node::DestroyImmediate(w->node()); }},
        {"stop all", [](Worker* w) { w->StopAllRoutines(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::Create("parent");
        Worker* w = Node::Create("worker", parent)->AddComponent<Worker>();
        int freed = 0;
        // Two of the cases destroy the worker, so the counter is kept outside it; otherwise it
        // would be read after being freed.
        w->freed = &freed;
        RoutineHandle forever = w->StartRoutine(w->Forever());
        RoutineHandle nested = w->StartRoutine(w->Outer());
        Frame();
        EXPECT_TRUE(forever.IsRunning());
        EXPECT_TRUE(nested.IsRunning());
        c.cancel(w);
        // Lets a cancellation that is put off until the end of the frame take effect before the
        // handles are checked. The worker may be gone by then, so only the handles and `freed` are
        // used from here on.
        SceneManager::EndFrame();
        EXPECT_FALSE(forever.IsRunning());
        EXPECT_FALSE(nested.IsRunning());
        Frame();
        EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
        // Both levels of the nested routine and the endless one were unwound.
        EXPECT_EQ(freed, 3);
        SceneManager::Reset();
    }
}

TEST_F(RoutineTest, RoutineThatDisablesItsOwnerStopsAtItsNextWait)
{
    Worker* w = NewWorker();
    RoutineHandle h = w->StartRoutine(w->StopsItself());
    Frame();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(w->ownFreed, 1);
    Frame();
    EXPECT_EQ(w->log, (std::vector<std::string>{"before", "after disable"}));
    // Disabled, it refuses to start new routines.
    Log::SetCapture(true);
    EXPECT_FALSE(w->StartRoutine(w->Forever()).IsRunning());
    EXPECT_TRUE(Log::CapturedContains("StartRoutine"));
    Log::SetCapture(false);
}

TEST_F(RoutineTest, StopRoutineOfAnotherOwnerIsIgnored)
{
    Worker* a = NewWorker();
    Worker* b = NewWorker();
    RoutineHandle h = a->StartRoutine(a->Forever());
    b->StopRoutine(h);
    Frame();
    EXPECT_TRUE(h.IsRunning());
    // Only the owner's call stops the routine, and it does so at once: no frame is stepped before
    // the handle and the counter are checked.
    a->StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(a->ownFreed, 1);
}

TEST_F(RoutineTest, AwaitingATweenOrSequenceResumesOnCompleteOrKill)
{
    Worker* w = NewWorker();
    float v = 0, u = 0;
    Tween t = Tween::Float([&] { return v; }, [&](float x) { v = x; }, 1, 0.25f);
    Sequence s = Sequence::Create().Append(Tween::Float([&] { return u; }, [&](float x) { u = x; }, 1, 10.0f));
    // Would last only 0.1 s if it ran, so a waiter that still hangs after ten frames shows that
    // the pause is respected.
    Sequence paused = Sequence::Create().AppendInterval(0.1f).Pause();
    w->StartRoutine(w->AwaitsTween(t, "tween"));
    w->StartRoutine(w->AwaitsTween(s, "sequence"));
    w->StartRoutine(w->AwaitsTween(paused, "paused"));
    w->StartRoutine(w->AwaitsTween(Tween(), "empty")); // nothing to wait for
    float n = 0;
    Tween step = Tween::Float([&] { return n; }, [&](float x) { n = x; }, 1, 0.25f);
    // The sequence runs on for 10 s after the step, so the waiter on `step` must follow the step
    // itself and not the sequence that contains it.
    Sequence::Create().Append(step).AppendInterval(10);
    w->StartRoutine(w->AwaitsTween(step, "nested")); // done when the sequence passes it
    EXPECT_EQ(w->log, (std::vector<std::string>{"empty:0"}));
    Frame(0.1f);
    Frame(0.1f);
    Frame(0.1f); // frame 3: the tweens complete after the routines ran
    EXPECT_EQ(w->log.size(), 1u);
    // The 0.25 s tweens finish during frame 3, at 0.3 s, but after the routines had their turn.
    // Their waiters therefore resume in frame 4.
    Frame(0.1f);
    EXPECT_EQ(w->log, (std::vector<std::string>{"empty:0", "tween:4", "nested:4"}));
    s.Kill();
    Frame(0.1f);
    ASSERT_EQ(w->log.size(), 4u);
    EXPECT_EQ(w->log[3], "sequence:5");
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(w->log.size(), 4u); // a paused sequence keeps its waiter waiting
    EXPECT_EQ(RoutineScheduler::RunningCount(), 1);
}

namespace {
// Starts a routine on another worker when the frame holding it is destroyed.
struct StartsOnUnwind {
    Worker* other;
    // Calls StartRoutine from inside a cancellation, so the scheduler gains a routine while it is
    // still removing others. `other` must be alive and enabled at that moment.
    ~StartsOnUnwind() { other->StartRoutine(other->Forever()); }
};

Routine HoldsUnwinder(Worker* other)
{
    StartsOnUnwind guard{other};
    for (;;) co_await Wait::NextFrame();
}
} // namespace

TEST_F(RoutineTest, FramesUnwoundByStopMayStartOtherRoutines)
{
    Worker* a = NewWorker();
    Worker* b = NewWorker();
    for (int i = 0; i < 3; ++i) a->StartRoutine(HoldsUnwinder(b));
    a->StartRoutine(a->Forever()); // more routines after the ones that unwind, so the list is walked on
    a->StopAllRoutines();
    // Shows that the walk went on past the three unwinding routines and also cancelled the last
    // one.
    EXPECT_EQ(a->ownFreed, 1);
    EXPECT_EQ(RoutineScheduler::RunningCount(), 3); // the three started on b while unwinding
    Frame();
    EXPECT_EQ(RoutineScheduler::RunningCount(), 3);
    // Disabling cancels without waiting for a frame. The three routines use b's own counter, so it
    // ends at 3.
    b->SetEnabled(false);
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
    EXPECT_EQ(b->ownFreed, 3);
}
