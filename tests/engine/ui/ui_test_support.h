#pragma once
// Builds small interface trees on a 1080 x 1920 headless screen (canvas scale 1, so canvas
// units are screen pixels) and drives them with injected pointer input.
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/engine/render/headless_support.h"
#include "tests/support/engine_state.h"

namespace engine::testing {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEngineState();
        Log::SetEchoToStderr(false);
        ASSERT_TRUE(Renderer::InitHeadless(1080, 1920));
        Input::SetWindowMetrics(1080, 1920, 1080, 1920);
        Node* c = Node::Create("Canvas");
        c->AddComponent<CanvasScaler>();
        c->AddComponent<Canvas>();
        canvas = c;
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        Renderer::Shutdown();
        Renderer::SetScreenSize(540, 960);
        Log::SetEchoToStderr(true);
    }

    // A rect with its bottom-left corner at (x, y) in screen pixels.
    static RectTransform* Place(Node* n, float x, float y, float w, float h)
    {
        RectTransform* rt = n->GetComponent<RectTransform>();
        if (!rt) rt = n->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = {w, h};
        rt->SetAnchoredPosition({x, y});
        return rt;
    }
    Image* AddImage(const std::string& name, Node* parent, float x, float y, float w, float h, Color c = Color::white())
    {
        Node* n = Node::Create(name, parent ? parent : canvas);
        Place(n, x, y, w, h);
        Image* img = n->AddComponent<Image>();
        img->color = c;
        return img;
    }
    Button* AddButton(const std::string& name, Node* parent, float x, float y, float w, float h, int* clicks)
    {
        Image* img = AddImage(name, parent, x, y, w, h);
        Button* b = img->node()->AddComponent<Button>();
        b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }

    // One frame of input and interface dispatch, with time moving on 1/60 s.
    static void Frame()
    {
        Time::Advance(1.0f / 60);
        Input::BeginFrame();
        EventSystem::Process();
    }
    static void Tap(Vector2 p, Vector2 release)
    {
        Input::InjectMouseButton(0, true, p);
        Frame();
        Input::InjectMouseButton(0, false, release);
        Frame();
    }
    static void Tap(Vector2 p) { Tap(p, p); }

    Node* canvas = nullptr;
};

} // namespace engine::testing
