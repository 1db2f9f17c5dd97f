// One frame's update of many running tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"

using namespace engine;

namespace {
// The sequence benchmark fills exactly this many values as 100 * 100, so change its loops together
// with this number.
constexpr int TweenCount = 10000;

void Frame()
{
    // Sets the deltas directly instead of advancing the clock, and ticks only the tweens, so no
    // other part of a frame is timed.
    Time::deltaTime = Time::unscaledDeltaTime = 1.0f / 60;
    TweenManager::Tick();
}
} // namespace

// Float tweens through getter and setter, looping so every one stays busy.
static void BM_TweenUpdateFloats(benchmark::State& state)
{
    TweenManager::KillAll();
    Frame();
    // Sized in full here and never resized, because the lambdas below keep raw pointers to its
    // elements.
    std::vector<float> values(TweenCount, 0.0f);
    for (int i = 0; i < TweenCount; ++i) {
        float* p = &values[size_t(i)];
        // Durations run from 1 to 1.9999 seconds, so the tweens drift apart instead of all turning
        // round in the same frame.
        Tween::Float([p] { return *p; }, [p](float v) { *p = v; }, 1.0f, 1.0f + i * 1e-4f)
            .SetEase(Ease::OutSine)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        Frame();
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["tweens"] = double(TweenManager::ActiveCount());
    // The tweens loop without end and point into values, so they must be killed before the vector
    // goes out of scope.
    TweenManager::KillAll();
    Frame();
}
BENCHMARK(BM_TweenUpdateFloats)->Unit(benchmark::kMicrosecond);

// Node position tweens bound to their nodes, as tiles are animated.
static void BM_TweenUpdateNodes(benchmark::State& state)
{
    SceneManager::Reset();
    TweenManager::KillAll();
    Frame();
    Node* root = Node::Create("root");
    for (int i = 0; i < TweenCount; ++i) {
        Node* n = Node::Create("tile", root);
        Tween::LocalMove(n, {1, 2, 0}, 1.0f + i * 1e-4f).SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) Frame();
    state.counters["tweens"] = double(TweenManager::ActiveCount());
    // Kills the tweens while their nodes still exist; the scene is reset last.
    TweenManager::KillAll();
    Frame();
    SceneManager::Reset();
}
BENCHMARK(BM_TweenUpdateNodes)->Unit(benchmark::kMicrosecond);

// The same number of tweens nested in 100 sequences of 100 steps each.
static void BM_TweenUpdateSequences(benchmark::State& state)
{
    TweenManager::KillAll();
    Frame();
    std::vector<float> values(TweenCount, 0.0f);
    for (int s = 0; s < 100; ++s) {
        Sequence seq = Sequence::Create();
        for (int i = 0; i < 100; ++i) {
            // Each sequence owns a block of 100 values: s = 2, i = 5 uses element 205.
            float* p = &values[size_t(s * 100 + i)];
            // Steps start 0.01 seconds apart and last 2 seconds, so they overlap: the last starts
            // at 0.99, and from there until 2.0 all 100 run together.
            seq.Insert(i * 0.01f, Tween::Float([p] { return *p; }, [p](float v) { *p = v; }, 1.0f, 2.0f));
        }
        seq.SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        Frame();
        benchmark::DoNotOptimize(values.data());
    }
    TweenManager::KillAll();
    Frame();
}
BENCHMARK(BM_TweenUpdateSequences)->Unit(benchmark::kMicrosecond);
