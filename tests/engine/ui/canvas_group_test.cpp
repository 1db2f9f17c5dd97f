#include "engine/ui/canvas_group.h"

#include "engine/scene/node.h"
#include "tests/engine/tween/tween_test_support.h"

namespace {

using namespace engine;

class CanvasGroupFadeTest : public tween_test::TweenFixture {};

TEST_F(CanvasGroupFadeTest, AFadeDiesWithItsGroup)
{
    // The group alone, or the node carrying it: either way the fade stops touching freed memory.
    for (bool destroyNode : {false, true}) {
        SCOPED_TRACE(destroyNode ? "node destroyed" : "group destroyed");
        Node* n = Node::Create("panel");
        CanvasGroup* group = n->AddComponent<CanvasGroup>();
        int updates = 0, completions = 0;
        Tween fade = group->Fade(0, 1.0f)
                         .SetEase(Ease::Linear)
                         .OnUpdate([&updates, group] { updates += group->alpha < 1 ? 1 : 0; })
                         .OnComplete([&completions] { ++completions; });
        Step(0.5f);
        EXPECT_FLOAT_EQ(group->alpha, 0.5f);
        EXPECT_EQ(updates, 1);

        if (destroyNode) Node::Destroy(n);
        else Node::Destroy(group);
        SceneManager::EndFrame(); // frees it
        Step(0.25f);
        Step(1.0f);
        EXPECT_FALSE(fade.IsActive());
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(TweenManager::ActiveCount(), 0);
    }
}

TEST_F(CanvasGroupFadeTest, ANewFadeReplacesTheOneBefore)
{
    CanvasGroup* group = Node::Create("panel")->AddComponent<CanvasGroup>();
    group->alpha = 0;
    bool firstCompleted = false;
    Tween in = group->Fade(1, 1.0f).SetEase(Ease::Linear).OnComplete([&] { firstCompleted = true; });
    Step(0.5f);
    Tween out = group->Fade(0, 1.0f).SetEase(Ease::Linear);
    EXPECT_FALSE(in.IsActive());
    Step(0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f); // halfway from 0.5 down, with no pull back up
    Step(1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(firstCompleted);

    // A sequence that fades the group in and out again keeps both steps on its timeline.
    group->alpha = 0;
    Sequence::Create().Append(group->Fade(1, 1.0f).SetEase(Ease::Linear)).Append(group->Fade(0, 1.0f).SetEase(Ease::Linear));
    Step(0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f); // on the way out
    Step(1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);

    // The group is the target, so its owner stops every fade of it by the group alone.
    Tween again = group->Fade(1, 1.0f);
    EXPECT_EQ(TweenManager::KillTarget(group), 1);
    EXPECT_FALSE(again.IsActive());
}

} // namespace
