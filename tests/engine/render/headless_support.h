#pragma once
// A headless frame for drawing tests: a software target, a camera with one world unit per pixel
// centred on the origin, and a clean scene, input and time.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/event_system.h"
#include "tests/support/engine_state.h"

namespace engine::testing {

inline const Color Background = Color::FromBytes(10, 20, 30);

class HeadlessTest : public ::testing::Test {
protected:
    static constexpr int Width = 540;
    static constexpr int Height = 960;

    void SetUp() override
    {
        ResetEngineState();
        Log::SetEchoToStderr(false);
        ASSERT_TRUE(Renderer::InitHeadless(Width, Height));
        Input::SetWindowMetrics(Width, Height, Width, Height);
        Node* camNode = Node::Create("Camera");
        camNode->SetPosition({0, 0, -10});
        camera = camNode->AddComponent<Camera>();
        camera->orthographicSize = Height * 0.5f; // one world unit per pixel
        camera->backgroundColor = Background;
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        Renderer::Shutdown();
        Log::SetEchoToStderr(true);
    }

    // Screen pixel (y up) of a world point on the z = 0 plane, with this fixture's camera.
    static int Px(float worldX) { return int(std::floor(worldX + Width * 0.5f)); }
    static int Py(float worldY) { return int(std::floor(worldY + Height * 0.5f)); }
    static Color At(float worldX, float worldY) { return Renderer::ReadPixel(Px(worldX), Py(worldY)); }

    Camera* camera = nullptr;
};

// Channels equal within `tolerance` bytes.
inline ::testing::AssertionResult SameColor(Color actual, Color expected, int tolerance = 1)
{
    auto byte = [](float v) { return int(std::lround(v * 255.0f)); };
    int d = std::max({std::abs(byte(actual.r) - byte(expected.r)), std::abs(byte(actual.g) - byte(expected.g)),
                      std::abs(byte(actual.b) - byte(expected.b)), std::abs(byte(actual.a) - byte(expected.a))});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.ToHtml() << ", expected " << expected.ToHtml();
}

} // namespace engine::testing
