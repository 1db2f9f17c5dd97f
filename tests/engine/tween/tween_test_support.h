#pragma once
// Shared fixture for tween tests: a clean engine and time driven by hand.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "tests/support/engine_state.h"

namespace tween_test {

class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::TweenManager::KillAll();
        Step(0);
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(true);
    }
    void TearDown() override
    {
        engine::TweenManager::KillAll();
        Step(0);
        engine::SceneManager::Reset();
        engine::RoutineScheduler::Reset();
        engine::Log::SetCapture(false);
    }
    // One tween tick of dt seconds, scaled and real alike.
    static void Step(float dt)
    {
        engine::Time::deltaTime = dt;
        engine::Time::unscaledDeltaTime = dt;
        engine::TweenManager::Tick();
    }
    // A float tween on a plain variable.
    static engine::Tween FloatTo(float& v, float to, float duration)
    {
        float* p = &v;
        return engine::Tween::Float([p] { return *p; }, [p](float x) { *p = x; }, to, duration)
            .SetEase(engine::Ease::Linear);
    }
};

} // namespace tween_test
