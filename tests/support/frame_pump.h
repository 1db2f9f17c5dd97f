#pragma once
// Runs engine frames until a condition holds, for tests whose routines wait on real sockets or
// processes: the frames keep their fixed step, the wall clock is what the network needs.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/app/frame.h"

namespace engine::testing {

// True when `done` became true before `limitSeconds` of wall time.
inline bool RunFramesUntil(const std::function<bool()>& done, double limitSeconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        StepFrame(1.0f / 60);
        FinishFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace engine::testing
